// Whole files as the writer lays them out: version, flags, table padding, block
// order, text sub-blocks and progress.
#include <gtest/gtest.h>

#include <random>

#include "gif/GIFException.h"
#include "test_gif_helpers.h"

namespace colvarin {
namespace {

using test::AddFrame;
using test::Bytes;
using test::SaveBytes;

// Joins the parts in the order given, so an expected file can be written one section per line. An
// empty part adds nothing.
Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes out;
  for (const Bytes& p : Parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(Writer, OneFrameWithLocalTableIs87a) {
  TGIFImage picture;
  AddFrame(picture, 1, 1, {0}, 4);
  // In the packed bytes a size field n stands for 2^(n+1) entries: 0x11 is resolution 1 and size
  // 1, 0x81 is the local table flag with size 1, so 4 entries. The image data packs 3-bit codes
  // from the low bit up: 4 + (0 << 3) + (5 << 6) = 0x144, stored as 44 01.
  const Bytes expected = Concat({
      {'G', 'I', 'F', '8', '7', 'a'},
      {1, 0, 1, 0, 0x11, 0, 0},  // screen 1 x 1; no global table; resolution 1; size field 1
      {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x81},  // image at 0,0, 1 x 1, local table of 4
      {0, 0, 0, 1, 1, 0, 2, 2, 0, 3, 3, 0},  // the four entries
      {0x02, 0x02, 0x44, 0x01, 0x00},        // image data
      {0x3B},
  });
  EXPECT_EQ(SaveBytes(picture), expected);
}

TEST(Writer, FramesOfEveryCodeSizeShareTheStringTableAndReadBack) {
  // The frames of a picture are compressed with one string table, kept from frame
  // to frame whatever their code sizes: large, then small, then large again.
  std::mt19937 random(11);
  TGIFImage picture;
  std::vector<Bytes> frames;
  for (int colours : {256, 4, 32, 2, 256}) {
    Bytes pixels(200 * 150);
    // Three of every seven pixels follow a slow ramp and the other four are random, so strings
    // repeat while new ones keep filling the table. An entry left over from an earlier frame would
    // yield a code the decoder reads differently, and the comparison below would fail.
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint8_t>(i % 7 < 3 ? (i / 50) % colours : random() % colours);
    AddFrame(picture, 200, 150, pixels, colours);
    frames.push_back(pixels);
  }
  TGIFImage back;
  test::LoadBytes(back, SaveBytes(picture));
  ASSERT_EQ(back.Images().Count(), static_cast<int>(frames.size()));
  for (size_t f = 0; f < frames.size(); ++f) {
    const auto pixels = back.Images().SubImage(static_cast<int>(f))->PixelData();
    EXPECT_EQ(Bytes(pixels.begin(), pixels.end()), frames[f]) << f;
  }
}

TEST(Writer, GraphicControlExtensionMakes89aAndPrecedesTheImage) {
  TGIFImage picture;
  TGIFSubImage* frame = AddFrame(picture, 1, 1, {0}, 4);
  auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
  gce->SetDisposal(dsRestoreBackground);
  gce->SetDelayHundredths(0x1234);
  gce->SetTransparentIndex(3);
  gce->SetTransparent(true);
  frame->Extensions().Add(std::move(gce));
  const Bytes bytes = SaveBytes(picture);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{'G', 'I', 'F', '8', '9', 'a'}));
  // With no global table the first block starts at 13, after 6 signature and 7 screen descriptor
  // bytes. The flags byte 0x09 is disposal 2 shifted left by 2 plus the transparency bit, and the
  // delay goes out low byte first.
  EXPECT_EQ(Bytes(bytes.begin() + 13, bytes.begin() + 21), (Bytes{0x21, 0xF9, 0x04, 0x09, 0x34, 0x12, 0x03, 0x00}));
  // The extension takes 8 bytes, so the image separator must follow directly at 13 + 8.
  EXPECT_EQ(bytes[21], 0x2C);
}

TEST(Writer, VersionChoice) {
  struct Case {
    const char* Name;
    // A plain function pointer is enough because the setups capture nothing; each one works on the
    // picture it is handed.
    void (*Setup)(TGIFImage&);
    const char* Version;
  };
  const Case cases[] = {
      {"plain frame", [](TGIFImage& p) { AddFrame(p, 2, 2, {0, 1, 1, 0}, 2); }, "87a"},
      {"aspect ratio only",
       [](TGIFImage& p) {
         AddFrame(p, 2, 2, {0, 1, 1, 0}, 2);
         p.Header().LogicalScreen.AspectRatio = 49;
       },
       "87a"},
      {"sorted local map",
       [](TGIFImage& p) { AddFrame(p, 2, 2, {0, 1, 1, 0}, 2)->LocalMap().SetSorted(true); }, "89a"},
      {"comment on the second frame",
       [](TGIFImage& p) {
         AddFrame(p, 2, 2, {0, 1, 1, 0}, 2);
         TGIFSubImage* f = AddFrame(p, 2, 2, {0, 1, 1, 0}, 2);
         // The comment has no lines at all; its presence alone asks for 89a, even on a later
         // frame.
         f->Extensions().Add(std::make_unique<TGIFCommentExtension>(f));
       },
       "89a"},
  };
  for (const Case& c : cases) {
    TGIFImage picture;
    c.Setup(picture);
    const Bytes bytes = SaveBytes(picture);
    EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 6), c.Version) << c.Name;
  }
}

TEST(Writer, EmptyPictureRaisesBeforeWritingAndReportsEnding) {
  TGIFImage picture;
  std::vector<std::pair<TProgressStage, int>> reports;
  picture.OnProgress = [&](TObject*, TProgressStage s, uint8_t p, bool, const TRect&, const std::string& m) {
    EXPECT_EQ(m, "Saving...");
    reports.emplace_back(s, p);
  };
  TMemoryStream out;
  try {
    picture.SaveToStream(out);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Unsupported GIF version");
  }
  // The version has to be settled before the signature goes out, so a refused picture leaves the
  // stream untouched.
  EXPECT_EQ(out.Size(), 0);
  // A start and an end report with no running step between them; the end carries 0 rather than 100
  // because the save failed.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1], std::make_pair(TProgressStage::psEnding, 0));
}

TEST(Writer, ColourTablesArePaddedToAPowerOfTwo) {
  // The written size is 2^(field + 1), and one colour still takes two entries. For example, 5
  // colours need 8 entries, hence field 2.
  for (auto [colors, written, field] : std::vector<std::tuple<int, int, int>>{{1, 2, 0}, {3, 4, 1}, {5, 8, 2}, {200, 256, 7}}) {
    TGIFImage picture;
    for (int i = 0; i < colors; ++i) picture.GlobalColorMap().Add(RGB(10, 20, static_cast<uint8_t>(i)));
    AddFrame(picture, 1, 1, {0}, 0);
    const Bytes bytes = SaveBytes(picture);
    // The mask keeps the global table flag and the size field, leaving out the sort bit and the
    // resolution, which are not under test here.
    EXPECT_EQ(bytes[10] & 0x87, 0x80 | field) << colors;
    const size_t table = 13;
    for (int i = colors; i < written; ++i)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(bytes[table + static_cast<size_t>(i) * 3 + k], 0) << colors;
    // The image separator right after the padded table proves its length: for 5 colours it sits at
    // 13 + 8 * 3 = 37.
    EXPECT_EQ(bytes[table + static_cast<size_t>(written) * 3], 0x2C) << colors;
  }
}

TEST(Writer, GlobalAndLocalSizeFieldsAndResolution) {
  TGIFImage picture;
  for (int i = 0; i < 16; ++i) picture.GlobalColorMap().Add(RGB(static_cast<uint8_t>(i), 0, 0));
  AddFrame(picture, 1, 1, {0}, 256);
  const Bytes bytes = SaveBytes(picture);
  // The resolution field is 7, following the 256-colour local table, while the size field is 3 for
  // the 16 global entries.
  EXPECT_EQ(bytes[10], 0x80 | (7 << 4) | 3);
  const size_t image = 13 + 16 * 3;
  ASSERT_EQ(bytes[image], 0x2C);
  // The descriptor's flags come after the separator and four 16-bit values, at offset 9; 0x87 is
  // the local table flag with size field 7.
  EXPECT_EQ(bytes[image + 9], 0x87);
}

TEST(Writer, InterlaceSurvivesOnlyWithoutLocalTable) {
  for (bool local : {false, true}) {
    TGIFImage picture;
    picture.GlobalColorMap().Add(clBlack);
    picture.GlobalColorMap().Add(clWhite);
    Bytes pixels;
    // Rows alternate 0 1 0 1 0. In pass order (0, 4, 2, 1, 3) they would read 0 0 0 1 1, so rows
    // left in the wrong order show up.
    for (int y = 0; y < 5; ++y) pixels.insert(pixels.end(), 4, static_cast<uint8_t>(y & 1));
    TGIFSubImage* frame = AddFrame(picture, 4, 5, pixels, local ? 2 : 0);
    frame->SetInterlaced(true);
    const test::GiflibFile file = test::GiflibDecode(SaveBytes(picture));
    ASSERT_EQ(file.Frames.size(), 1u);
    // A frame with its own table is written without the interlace flag even though it was set; the
    // pixels must come back in natural order either way.
    EXPECT_EQ(file.Frames[0].Interlaced, !local);
    EXPECT_EQ(file.Frames[0].Pixels, pixels);
  }
}

TEST(Writer, FrameWithoutPixelsWritesOnlyItsExtensions) {
  TGIFImage picture;
  AddFrame(picture, 1, 1, {0}, 2);
  auto frame = std::make_unique<TGIFSubImage>(&picture);
  // The extension keeps to the frame's address, which stays the same when the owning pointer is
  // moved into the picture below.
  auto comment = std::make_unique<TGIFCommentExtension>(frame.get());
  comment->Lines = {"end"};
  frame->Extensions().Add(std::move(comment));
  picture.Add(std::move(frame));
  const Bytes bytes = SaveBytes(picture);
  const Bytes tail(bytes.end() - 8, bytes.end());
  // The comment block runs straight into the trailer, with no image descriptor for the frame that
  // has no pixels.
  EXPECT_EQ(tail, (Bytes{0x21, 0xFE, 3, 'e', 'n', 'd', 0, 0x3B}));
}

TEST(Writer, CommentLinesAreCutInto255ByteBlocks) {
  TMemoryStream out;
  WriteBlockText(out, {std::string(300, 'x'), "", "ab"});
  const Bytes& b = out.Data();
  // 300 characters split into 255 and 45, putting length bytes at 0, 256 and 302. The empty line
  // must add nothing, since a zero length byte would end the block list before "ab".
  ASSERT_EQ(b.size(), 1 + 255 + 1 + 45 + 1 + 2 + 1u);
  EXPECT_EQ(b[0], 255);
  EXPECT_EQ(b[256], 45);
  EXPECT_EQ(b[302], 2);
  EXPECT_EQ(b.back(), 0);
}

TEST(Writer, ProgressPerFrame) {
  TGIFImage picture;
  for (int i = 0; i < 4; ++i) AddFrame(picture, 1, 1, {0}, 2);
  std::vector<std::pair<TProgressStage, int>> reports;
  picture.OnProgress = [&](TObject*, TProgressStage s, uint8_t p, bool, const TRect&, const std::string&) {
    reports.emplace_back(s, p);
  };
  SaveBytes(picture);
  using enum TProgressStage;
  // Running reports come after each frame as the share done, here 25 per frame, between a start at
  // 0 and an end at 100.
  const std::vector<std::pair<TProgressStage, int>> expected = {
      {psStarting, 0}, {psRunning, 25}, {psRunning, 50}, {psRunning, 75}, {psRunning, 100}, {psEnding, 100}};
  EXPECT_EQ(reports, expected);
}

TEST(Writer, BadPixelLeavesTruncatedStreamAndReportsZero) {
  TGIFImage picture;
  // Pixel 5 lies outside the 2-entry table, so the failure comes in the image data, after the
  // headers have gone out.
  AddFrame(picture, 2, 1, {0, 5}, 2);
  // Starts at -1 so that a reported 0 can be told apart from no ending report.
  int ending = -1;
  picture.OnProgress = [&](TObject*, TProgressStage s, uint8_t p, bool, const TRect&, const std::string&) {
    if (s == TProgressStage::psEnding) ending = p;
  };
  TMemoryStream out;
  EXPECT_THROW(picture.SaveToStream(out), GIFException);
  EXPECT_EQ(ending, 0);
  // More than the 13 bytes of signature and screen descriptor remain in the stream: a failed save
  // does not take back what it wrote, and the trailer is absent.
  EXPECT_GT(out.Size(), 13);
  EXPECT_NE(out.Data().back(), 0x3B);
}

}  // namespace
}  // namespace colvarin
