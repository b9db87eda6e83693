// Reading files: signature search, tolerant frame list, damaged data and the
// failures the reader must raise.
#include <gtest/gtest.h>

#include <random>

#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"
#include "test_gif_helpers.h"

namespace colvarin {
namespace {

using test::Bytes;
using test::LoadBytes;
using test::WarningLog;

// A 2 x 2 file with a 2-entry global table, frame pixels 0 1 / 1 0 (image data made by our writer).
Bytes SmallFile() {
  TGIFImage picture;
  picture.GlobalColorMap().Add(clBlack);
  picture.GlobalColorMap().Add(clWhite);
  test::AddFrame(picture, 2, 2, {0, 1, 1, 0}, 0);
  return test::SaveBytes(picture);
}

std::string LoadError(const Bytes& Data) {
  TGIFImage picture;
  try {
    LoadBytes(picture, Data);
  } catch (const GIFException& e) {
    return e.what();
  } catch (const Exception& e) {
    return "other: " + std::string(e.what());
  }
  return "";
}

TEST(Reader, SignatureVariants) {
  const Bytes good = SmallFile();
  Bytes prefixed{'J', 'U', 'N', 'K'};
  prefixed.insert(prefixed.end(), good.begin(), good.end());
  Bytes lower = good;
  lower[0] = 'g', lower[1] = 'i', lower[2] = 'f';
  Bytes version = good;
  version[3] = '9', version[4] = '9', version[5] = 'z';
  for (const Bytes& data : {good, prefixed, lower, version}) {
    TGIFImage picture;
    LoadBytes(picture, data);
    ASSERT_EQ(picture.Images().Count(), 1);
    EXPECT_EQ(test::PixelsOf(*picture.Images().SubImage(0)), (Bytes{0, 1, 1, 0}));
  }
  Bytes bad = good;
  bad[1] = 'X';
  EXPECT_EQ(LoadError(bad), "Invalid GIF signature");
  EXPECT_EQ(LoadError(Bytes(good.begin(), good.begin() + 9)), "Premature end of data");
  // cut inside the global table
  EXPECT_EQ(LoadError(Bytes(good.begin(), good.begin() + 15)), "Premature end of data");
  // cut inside the image descriptor
  EXPECT_EQ(LoadError(Bytes(good.begin(), good.begin() + 22)), "Premature end of data");
}

TEST(Reader, TrailerVariants) {
  const Bytes good = SmallFile();
  Bytes noTrailer(good.begin(), good.end() - 1);
  Bytes zeroTrailer = noTrailer;
  zeroTrailer.push_back(0);
  Bytes badBlock = noTrailer;
  badBlock.push_back(0x99);
  struct Case {
    const Bytes* Data;
    std::vector<std::string> Warnings;
  };
  const Case cases[] = {{&good, {}}, {&noTrailer, {}}, {&zeroTrailer, {}}, {&badBlock, {"Unknown GIF block type", "Invalid Image trailer"}}};
  for (const Case& c : cases) {
    TGIFImage picture;
    WarningLog log;
    log.Attach(picture);
    LoadBytes(picture, *c.Data);
    EXPECT_EQ(picture.Images().Count(), 1);
    EXPECT_EQ(log.Messages, c.Warnings);
  }
}

TEST(Reader, TruncatedImageDataKeepsTheFillAndWarns) {
  // 64 x 4 random-ish frame; cut the file in the middle of its image data.
  TGIFImage source;
  Bytes pixels(64 * 64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7919) % 251 + 1);
  TGIFSubImage* frame = test::AddFrame(source, 64, 64, pixels, 256);
  auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
  gce->SetTransparentIndex(0);
  gce->SetTransparent(true);
  frame->Extensions().Add(std::move(gce));
  const Bytes full = test::SaveBytes(source);
  const Bytes cut(full.begin(), full.begin() + static_cast<long>(full.size() / 2));
  TGIFImage picture;
  WarningLog log;
  log.Attach(picture);
  LoadBytes(picture, cut);
  ASSERT_EQ(picture.Images().Count(), 1);
  const Bytes got = test::PixelsOf(*picture.Images().SubImage(0));
  ASSERT_EQ(got.size(), pixels.size());
  size_t same = 0;
  while (same < got.size() && got[same] == pixels[same]) ++same;
  EXPECT_GT(same, 100u);
  EXPECT_LT(same, got.size());
  // beyond what decoded cleanly, the fill (the transparent index 0) remains at the end
  EXPECT_EQ(got.back(), 0);
  EXPECT_EQ(log.Count("Premature end of data"), 1);
}

// A file with hand-made image data: 2 x 1 frame, code size byte and blocks given.
Bytes WithImageData(const Bytes& Data, int Width = 2, int Height = 1, uint8_t Flags = 0) {
  Bytes f{'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(Width), 0, static_cast<uint8_t>(Height), 0, 0x80, 0, 0,
          0, 0, 0, 255, 255, 255};
  const Bytes desc{0x2C, 0, 0, 0, 0, static_cast<uint8_t>(Width), 0, static_cast<uint8_t>(Height), 0, Flags};
  f.insert(f.end(), desc.begin(), desc.end());
  f.insert(f.end(), Data.begin(), Data.end());
  f.push_back(0x3B);
  return f;
}

TEST(Reader, DecoderFailuresRaise) {
  // code size 12 cannot be decoded with 4096-entry tables
  EXPECT_EQ(LoadError(WithImageData({12, 1, 0, 0})), "Unsupported LZW code size (above 11 bits)");
  // Codes clear, 1, 7 (the next free code: entry 6), 0 (entry 7 gets prefix 7, the
  // previous code: its own prefix), then 7 at 4 bits.
  EXPECT_EQ(LoadError(WithImageData({2, 2, 0xCC, 0x71, 0x00}, 8, 1)), "Circular decoder table entry");
}

TEST(Reader, EndCodeAndTerminatorAreConsumed) {
  // clear, 0, end: one pixel 0, and the stream continues after the terminator
  const Bytes file = WithImageData({0x02, 0x02, 0x44, 0x01, 0x00}, 1, 1);
  TGIFImage picture;
  WarningLog log;
  log.Attach(picture);
  LoadBytes(picture, file);
  EXPECT_EQ(test::PixelsOf(*picture.Images().SubImage(0)), Bytes{0});
  EXPECT_TRUE(log.Messages.empty());
}

TEST(Reader, EarlyEndCodeDoesNotEatTheNextBlock) {
  // 4 x 1 frame whose data ends after one pixel, then a second frame.
  Bytes file = WithImageData({0x02, 0x02, 0x44, 0x01, 0x00}, 4, 1);
  file.pop_back();
  const Bytes second{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  file.insert(file.end(), second.begin(), second.end());
  TGIFImage picture;
  LoadBytes(picture, file);
  ASSERT_EQ(picture.Images().Count(), 2);
  EXPECT_EQ(test::PixelsOf(*picture.Images().SubImage(0)), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(picture.Images().SubImage(1)->Width(), 1);
}

TEST(Reader, CodesBeyondTheLastPixelAreSkippedToTheTerminator) {
  // Image data of 4000 pixels, several sub-blocks long, for a 1 x 1 frame: the
  // sub-blocks left over must not be read as the next blocks.
  Bytes pixels(4000);
  std::mt19937 random(7);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(random() % 4);
  pixels[0] = 0;
  TMemoryStream data;
  TLZWEncoder().EncodeFrame(data, 2, 4, pixels.data(), false, 1, static_cast<int>(pixels.size()));
  ASSERT_GT(data.Size(), 300) << "the data must span several sub-blocks";
  Bytes file = WithImageData(data.Data(), 1, 1);
  file.pop_back();
  const Bytes second{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B};  // one pixel 1
  file.insert(file.end(), second.begin(), second.end());
  TGIFImage picture;
  WarningLog log;
  log.Attach(picture);
  LoadBytes(picture, file);
  ASSERT_EQ(picture.Images().Count(), 2);
  EXPECT_EQ(test::PixelsOf(*picture.Images().SubImage(0)), Bytes{0});
  EXPECT_EQ(test::PixelsOf(*picture.Images().SubImage(1)), Bytes{1});
  EXPECT_TRUE(log.Messages.empty());
}

TEST(Reader, InterlacedRowsArriveInPassOrder) {
  for (int height : {3, 10}) {
    TGIFImage source;
    for (int i = 0; i < 16; ++i) source.GlobalColorMap().Add(RGB(static_cast<uint8_t>(i), 0, 0));
    Bytes pixels;
    for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), 5, static_cast<uint8_t>(y));
    test::AddFrame(source, 5, height, pixels, 0)->SetInterlaced(true);
    TGIFImage picture;
    LoadBytes(picture, test::SaveBytes(source));
    EXPECT_TRUE(picture.Images().SubImage(0)->Interlaced());
    EXPECT_EQ(test::PixelsOf(*picture.Images().SubImage(0)), pixels);
  }
}

TEST(Reader, ZeroSizedDescriptorTakesTheScreenSize) {
  Bytes file = WithImageData({0x02, 0x02, 0x44, 0x01, 0x00}, 0, 0);
  file[6] = 3;  // screen 3 x 2
  file[8] = 2;
  TGIFImage picture;
  WarningLog log;
  log.Attach(picture);
  LoadBytes(picture, file);
  EXPECT_EQ(picture.Images().SubImage(0)->Width(), 3);
  EXPECT_EQ(picture.Images().SubImage(0)->Height(), 2);
  EXPECT_EQ(log.Count("Image exceeds Logical Screen size"), 1);
}

TEST(Reader, FrameOutsideTheScreenStaysWithoutWarning) {
  TGIFImage source;
  test::AddFrame(source, 4, 4, Bytes(16, 1), 2, 10, 10);
  test::AddFrame(source, 2, 2, Bytes(4, 1), 2, 12, 0);
  Bytes file = test::SaveBytes(source);
  file[6] = 5;  // shrink the screen to 5 x 5
  file[8] = 5;
  TGIFImage picture;
  WarningLog log;
  log.Attach(picture);
  LoadBytes(picture, file);
  EXPECT_EQ(picture.Width(), 5);
  EXPECT_EQ(picture.Images().SubImage(0)->Left(), 10);
  EXPECT_TRUE(log.Messages.empty());
  // clearing such frames neither warns nor raises
  picture.Clear();
  EXPECT_TRUE(log.Messages.empty());
}

TEST(Reader, ExtensionOnlyFrameAfterTheLastImage) {
  TGIFImage source;
  test::AddFrame(source, 1, 1, {0}, 2);
  auto frame = std::make_unique<TGIFSubImage>(&source);
  auto comment = std::make_unique<TGIFCommentExtension>(frame.get());
  comment->Lines = {"bye"};
  frame->Extensions().Add(std::move(comment));
  source.Add(std::move(frame));
  TGIFImage picture;
  LoadBytes(picture, test::SaveBytes(source));
  ASSERT_EQ(picture.Images().Count(), 2);
  TGIFSubImage* last = picture.Images().SubImage(1);
  EXPECT_TRUE(last->PixelsEmpty());
  ASSERT_EQ(last->Extensions().Count(), 1);
  EXPECT_EQ(static_cast<TGIFCommentExtension*>(last->Extensions().Extension(0))->Lines, std::vector<std::string>{"bye"});
}

TEST(Reader, FailureRewindsAndKeepsEarlierFrames) {
  Bytes file = SmallFile();
  file.pop_back();
  const Bytes bad{0x21, 0x02, 0x00, 0x3B};  // unknown label
  file.insert(file.end(), bad.begin(), bad.end());
  TMemoryStream stream(file);
  TGIFImage picture;
  int ending = -1;
  picture.OnProgress = [&](TObject*, TProgressStage s, uint8_t p, bool, const TRect&, const std::string& m) {
    EXPECT_EQ(m, "Loading...");
    if (s == TProgressStage::psEnding) ending = p;
  };
  try {
    picture.LoadFromStream(stream);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Unknown extension type");
  }
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(picture.Images().Count(), 1);
  EXPECT_EQ(ending, 0);
}

TEST(Reader, HugeDescriptorsAreRefusedBeforeAllocating) {
  Bytes file = WithImageData({0x02, 0x02, 0x44, 0x01, 0x00}, 1, 1);
  // 65535 x 65535 frame
  file[19 + 5] = 0xFF, file[19 + 6] = 0xFF, file[19 + 7] = 0xFF, file[19 + 8] = 0xFF;
  TGIFImage picture;
  EXPECT_THROW(LoadBytes(picture, file), EOutOfMemory);
}

TEST(Reader, AFrameReadOnItsOwnDecodesAndKeepsTheSizeLimit) {
  const Bytes file = SmallFile();
  const int64_t image = 6 + 7 + 2 * 3;
  ASSERT_EQ(file[image], 0x2C);
  // a picture that has read nothing yet, and no picture at all
  TGIFImage picture;
  for (TGIFImage* owner : {&picture, static_cast<TGIFImage*>(nullptr)}) {
    TMemoryStream stream(file);
    stream.SetPosition(image);
    TGIFSubImage frame(owner);
    frame.LoadFromStream(stream);
    EXPECT_EQ(test::PixelsOf(frame), (Bytes{0, 1, 1, 0}));
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(file.size()) - 1);
  }
  // after a whole file was read, frames read on their own are not held to its budget
  LoadBytes(picture, file);
  TMemoryStream again(file);
  again.SetPosition(image);
  TGIFSubImage frame(&picture);
  frame.LoadFromStream(again);
  EXPECT_EQ(test::PixelsOf(frame), (Bytes{0, 1, 1, 0}));
  Bytes huge = file;
  huge[image + 5] = 0xFF, huge[image + 6] = 0xFF, huge[image + 7] = 0xFF, huge[image + 8] = 0xFF;
  TMemoryStream hostile(huge);
  hostile.SetPosition(image);
  TGIFSubImage orphan(nullptr);
  EXPECT_THROW(orphan.LoadFromStream(hostile), EOutOfMemory);
}

}  // namespace
}  // namespace colvarin
