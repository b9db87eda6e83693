// Extension blocks: graphic control, text, application and looping extensions,
// unknown ones kept byte for byte, and the registries' class resolution.
#include <gtest/gtest.h>

#include "gif/GIFException.h"
#include "test_gif_helpers.h"

namespace colvarin {
namespace {

using test::Bytes;
using test::LoadBytes;
using test::WarningLog;

// A file with a 1 x 1 frame preceded by the given extension bytes.
Bytes FileWith(const Bytes& Extensions) {
  // The flag byte 0x80 announces a global map of two colours, black and white, which follows the
  // header directly.
  Bytes f{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  f.insert(f.end(), Extensions.begin(), Extensions.end());
  // The image comes after the extensions, so the reader attaches them to this frame, and the tests
  // find them on SubImage(0).
  const Bytes image{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  f.insert(f.end(), image.begin(), image.end());
  return f;
}

// A file that ends inside the given extension bytes.
Bytes Cut(const Bytes& Extensions) {
  // The flag byte is 0, so no colour map follows and the extension starts right after the header.
  // Without image or trailer, the data runs out where the extension bytes end.
  Bytes f{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
  f.insert(f.end(), Extensions.begin(), Extensions.end());
  return f;
}

// The bytes of the first frame's extensions as written back.
Bytes ExtensionBytes(TGIFImage& Picture) {
  // The result includes introducer, label and closing zero, so it can be compared directly with
  // the bytes given to FileWith.
  TMemoryStream out;
  Picture.Images().SubImage(0)->Extensions().SaveToStream(out);
  return out.Data();
}

// An empty result means that the load raised no GIFException. Warnings do not show up here, and
// other exceptions pass through.
std::string LoadError(const Bytes& Data) {
  TGIFImage picture;
  try {
    LoadBytes(picture, Data);
  } catch (const GIFException& e) {
    return e.what();
  }
  return "";
}

TEST(GraphicControl, TheFirstIsTheControlBlockAndItsFlagTheFramesTransparency) {
  TGIFImage picture;
  TGIFSubImage* frame = test::AddFrame(picture, 1, 1, {0}, 16);
  auto first = std::make_unique<TGIFGraphicControlExtension>(frame);
  auto second = std::make_unique<TGIFGraphicControlExtension>(frame);
  TGIFGraphicControlExtension* a = first.get();
  frame->Extensions().Add(std::move(first));
  frame->Extensions().Add(std::move(second));
  EXPECT_EQ(frame->ControlBlock(), a);
  a->SetTransparent(true);
  EXPECT_TRUE(frame->Transparent());
  a->SetTransparent(false);
  EXPECT_FALSE(frame->Transparent());
  a->SetTransparent(true);
  frame->Extensions().Delete(0);
  // Deleting the first leaves the frame without a control block: the second one that
  // remains does not take its place, and the frame is not transparent.
  EXPECT_EQ(frame->Extensions().Count(), 1);
  EXPECT_EQ(frame->ControlBlock(), nullptr);
  EXPECT_FALSE(frame->Transparent());
  EXPECT_EQ(frame->TransparentIndex(), -1);
  // A control block asked for now is a new one.
  TGIFGraphicControlExtension& made = frame->EnsureControlBlock();
  EXPECT_EQ(frame->Extensions().Count(), 2);
  EXPECT_EQ(&made, frame->Extensions().Extension(1));
}

TEST(GraphicControl, TheSecondBlockOfAFrameMakesItTransparentWithTheFirstsIndex) {
  const std::vector<uint8_t> file = {
      'G', 'I', 'F', '8', '9', 'a',  // signature and version
      2, 0, 1, 0,                    // screen 2 x 1
      0x80, 0, 0,                    // global table of 2 entries
      0, 0, 0, 255, 255, 255,        // black, white
      0x21, 0xF9, 4, 0x00, 5, 0, 1, 0,  // first control block: opaque, delay 5, index 1
      0x21, 0xF9, 4, 0x01, 0, 0, 0, 0,  // second: transparent, index 0
      0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,  // image 2 x 1 at (0, 0)
      2, 2, 0x0C, 0x0A, 0,              // code size 2; clear, 1, 0, end; terminator
      0x3B};
  TGIFImage picture;
  LoadBytes(picture, file);
  TGIFSubImage& frame = *picture.Images().SubImage(0);
  EXPECT_EQ(test::PixelsOf(frame), (std::vector<uint8_t>{1, 0}));
  ASSERT_EQ(frame.Extensions().Count(), 2);
  // The first governs the frame (its delay, its index); the second's flag counts too.
  EXPECT_EQ(frame.ControlBlock(), frame.Extensions().Extension(0));
  EXPECT_EQ(frame.ControlBlock()->DelayHundredths(), 5);
  EXPECT_TRUE(frame.Transparent());
  EXPECT_EQ(frame.TransparentIndex(), 1);
  // Deleting the transparent second block takes the transparency with it.
  frame.Extensions().Delete(1);
  EXPECT_FALSE(frame.Transparent());
  EXPECT_EQ(frame.ControlBlock(), frame.Extensions().Extension(0));
}

TEST(GraphicControl, SettersClampAndWarn) {
  TGIFImage picture;
  WarningLog log;
  log.Attach(picture);
  TGIFSubImage* frame = test::AddFrame(picture, 1, 1, {0}, 16);
  TGIFGraphicControlExtension gce(frame);
  // An out-of-range disposal becomes dsKeep without a message: the log further down holds just the
  // colour warning.
  gce.SetDisposal(9);
  EXPECT_EQ(gce.Disposal(), dsKeep);
  gce.SetTransparentIndex(15);
  EXPECT_EQ(gce.TransparentIndex(), 15);
  // With 16 colours the last valid index is 15. An index of 20 falls back to 0, not to the nearest
  // valid one, and warns.
  gce.SetTransparentIndex(20);
  EXPECT_EQ(gce.TransparentIndex(), 0);
  EXPECT_EQ(log.Messages, std::vector<std::string>{"Invalid color index"});
  TGIFImage empty;
  TGIFSubImage* bare = test::AddFrame(empty, 1, 1, {0}, 0);
  TGIFGraphicControlExtension any(bare);
  // Without a colour map there is no range to check against, so the index is kept as given.
  any.SetTransparentIndex(200);
  EXPECT_EQ(any.TransparentIndex(), 200);
}

TEST(GraphicControl, ShortBodyWarns) {
  // The block announces four bytes but one follows. Unlike a cut comment or text block, this gives
  // a warning and the load returns normally.
  const Bytes file{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x21, 0xF9, 4, 1};
  TGIFImage picture;
  WarningLog log;
  log.Attach(picture);
  LoadBytes(picture, file);
  EXPECT_EQ(log.Count("Premature end of data"), 1);
}

TEST(Comments, SubBlocksBecomeLinesAndGoBackTheSameWay) {
  // The second sub-block has four bytes with a zero in the middle. Its line ends at that zero, so
  // "ef" is dropped and the block is written back with length 1.
  const Bytes ext{0x21, 0xFE, 3, 'a', 'b', 'c', 4, 'd', 0, 'e', 'f', 1, 'g', 0};
  TGIFImage picture;
  LoadBytes(picture, FileWith(ext));
  auto* comment = dynamic_cast<TGIFCommentExtension*>(picture.Images().SubImage(0)->Extensions().Extension(0));
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->Lines, (std::vector<std::string>{"abc", "d", "g"}));
  EXPECT_EQ(ExtensionBytes(picture), (Bytes{0x21, 0xFE, 3, 'a', 'b', 'c', 1, 'd', 1, 'g', 0}));
  // The sub-block claims five bytes and has one, which raises an error instead of keeping a
  // partial line.
  EXPECT_EQ(LoadError(Cut({0x21, 0xFE, 5, 'a'})), "Premature end of data");
}

TEST(PlainText, BlockAndLinesRoundTrip) {
  // Numbers in the 12-byte block are two bytes with the low one first, except the cell sizes and
  // colour indexes: 30, 0 is the width 30. The text follows in sub-blocks up to the zero.
  const Bytes ext{0x21, 0x01, 12, 1, 0, 2, 0, 30, 0, 40, 0, 8, 16, 1, 0, 2, 'h', 'i', 0};
  TGIFImage picture;
  LoadBytes(picture, FileWith(ext));
  auto* text = dynamic_cast<TGIFTextExtension*>(picture.Images().SubImage(0)->Extensions().Extension(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Width, 30);
  EXPECT_EQ(text->CellHeight, 16);
  EXPECT_EQ(ExtensionBytes(picture), ext);
  EXPECT_EQ(LoadError(Cut({0x21, 0x01, 12, 1, 0})), "Premature end of data");
}

TEST(Application, BlockSizes) {
  struct Case {
    const char* Name;
    Bytes In;
    Bytes Out;  // empty: the load raises Error
    const char* Error;
  };
  // The identifier block is written back with 11 bytes whatever accepted size was read. For size
  // 14 the surplus bytes must still be consumed, or the reader would take 'x' for the length of
  // the next sub-block.
  const Case cases[] = {
      {"size 10 gets a zero eleventh byte",
       {0x21, 0xFF, 10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', 2, 7, 8, 0},
       {0x21, 0xFF, 11, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', 0, 2, 7, 8, 0}, ""},
      {"size 14 loses its last three bytes",
       {0x21, 0xFF, 14, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', '3', 'x', 'y', 'z', 1, 9, 0},
       {0x21, 0xFF, 11, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', '3', 1, 9, 0}, ""},
      {"unknown identifier kept byte for byte",
       {0x21, 0xFF, 11, 'X', 'M', 'P', ' ', 'D', 'a', 't', 'a', 'X', 'M', 'P', 3, 1, 2, 3, 2, 4, 5, 0},
       {0x21, 0xFF, 11, 'X', 'M', 'P', ' ', 'D', 'a', 't', 'a', 'X', 'M', 'P', 3, 1, 2, 3, 2, 4, 5, 0}, ""},
      {"size 5", {0x21, 0xFF, 5, 1, 2, 3, 4, 5, 0}, {}, "Unsupported Application Extension block size"},
      {"label 0x02", {0x21, 0x02, 0}, {}, "Unknown extension type"},
  };
  for (const Case& c : cases) {
    if (c.Out.empty()) {
      // The complete file is used here, so the error comes from the content and not from running
      // out of data.
      EXPECT_EQ(LoadError(FileWith(c.In)), c.Error) << c.Name;
      continue;
    }
    TGIFImage picture;
    LoadBytes(picture, FileWith(c.In));
    EXPECT_EQ(ExtensionBytes(picture), c.Out) << c.Name;
  }
}

TEST(Looping, SubBlocks) {
  const Bytes id{0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // The data has to bring its own closing zero; without it the image bytes would be read as
  // further sub-blocks.
  auto with = [&](const Bytes& data) {
    Bytes b = id;
    b.insert(b.end(), data.begin(), data.end());
    return FileWith(b);
  };
  // The result -1 means that the first extension is not a looping one, which keeps it apart from a
  // loop count of 0.
  auto loopOf = [](TGIFImage& picture) {
    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(picture.Images().SubImage(0)->Extensions().Extension(0));
    return loop ? static_cast<int>(loop->LoopCount) : -1;
  };
  {
    TGIFImage picture;
    // The sub-block has size 3, id 1 and the count 5, 0 with the low byte first. The last zero
    // closes the extension.
    LoadBytes(picture, with({3, 1, 5, 0, 0}));
    EXPECT_EQ(loopOf(picture), 5);
  }
  {
    TGIFImage picture;  // id 9 is taken for id 1; id 3 is skipped
    // If id 3 were taken for a loop count, its bytes 7, 7 would read as 7 + 7 x 256 = 1799.
    LoadBytes(picture, with({3, 3, 7, 7, 3, 9, 6, 0, 0}));
    EXPECT_EQ(loopOf(picture), 6);
  }
  {
    TGIFImage picture;
    // The second sub-block has id 2 and a four-byte number, low byte first, so 0x10, 0, 0, 0 is
    // 16. Both sub-blocks must come back, even with a loop count of 0.
    LoadBytes(picture, with({3, 1, 0, 0, 5, 2, 0x10, 0, 0, 0, 0}));
    auto* loop = static_cast<TGIFAppExtNSLoop*>(picture.Images().SubImage(0)->Extensions().Extension(0));
    EXPECT_EQ(loop->BufferingSize, 16u);
    Bytes expected = id;
    expected.insert(expected.end(), {3, 1, 0, 0, 5, 2, 0x10, 0, 0, 0, 0});
    EXPECT_EQ(ExtensionBytes(picture), expected);
  }
  // Two bytes cannot hold an id and a two-byte count. The file goes on after them, so this is
  // invalid data and not a premature end.
  EXPECT_EQ(LoadError(with({2, 1, 5, 0})), "Invalid GIF data");
  Bytes cutLoop = id;
  cutLoop.insert(cutLoop.end(), {3, 1, 5});
  EXPECT_EQ(LoadError(Cut(cutLoop)), "Premature end of data");
  {
    // ANIMEXTS1.0 becomes a looping extension and keeps its identifier
    Bytes anim{0x21, 0xFF, 11, 'A', 'N', 'I', 'M', 'E', 'X', 'T', 'S', '1', '.', '0', 3, 1, 2, 0, 0};
    TGIFImage picture;
    LoadBytes(picture, FileWith(anim));
    EXPECT_EQ(loopOf(picture), 2);
    EXPECT_EQ(ExtensionBytes(picture), anim);
  }
  {
    // a first sub-block of 11 bytes is taken for a second identifier: unknown, kept
    Bytes odd = id;
    // The bytes after the identifier would otherwise be read as looping data. The class check
    // shows that the block ends up as an unknown extension instead.
    odd.insert(odd.end(), {11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0});
    TGIFImage picture;
    LoadBytes(picture, FileWith(odd));
    EXPECT_NE(dynamic_cast<TGIFUnknownAppExtension*>(picture.Images().SubImage(0)->Extensions().Extension(0)), nullptr);
  }
}

TEST(Extensions, AnyExtensionMakesThePicture89a) {
  TGIFImage picture;
  TGIFSubImage* frame = test::AddFrame(picture, 1, 1, {0}, 2);
  EXPECT_EQ(picture.FileVersion(), fv87a);
  // Nothing sets the version here: adding the block is enough to raise it from 87a to 89a.
  frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(frame));
  EXPECT_EQ(picture.FileVersion(), fv89a);
}

TEST(Extensions, BadIntroducerStopsTheListWithAWarning) {
  // After the comment the reader expects another introducer or an image, and the two cases below
  // differ in the byte it finds there.
  const Bytes start{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x21, 0xFE, 1, 'x', 0};
  {
    // a zero byte ends the list: the comment stays on a frame without pixels
    Bytes f = start;
    f.insert(f.end(), {0x00, 0x3B});
    TGIFImage picture;
    WarningLog log;
    log.Attach(picture);
    LoadBytes(picture, f);
    EXPECT_EQ(log.Messages, std::vector<std::string>{"Invalid extension introducer"});
    ASSERT_EQ(picture.Images().Count(), 1);
    EXPECT_TRUE(picture.Images().SubImage(0)->PixelsEmpty());
    EXPECT_EQ(picture.Images().SubImage(0)->Extensions().Count(), 1);
  }
  {
    // any other byte is taken for the start of an image descriptor, which is cut short here
    Bytes f = start;
    f.push_back(0x99);
    TGIFImage picture;
    WarningLog log;
    log.Attach(picture);
    std::string error;
    // LoadError would hide the picture, and the warning log has to be attached to it before
    // loading.
    try {
      LoadBytes(picture, f);
    } catch (const GIFException& e) {
      error = e.what();
    }
    EXPECT_EQ(error, "Premature end of data");
    EXPECT_EQ(log.Messages, std::vector<std::string>{"Invalid extension introducer"});
  }
}

TEST(Extensions, AnObjectReadingAnotherBlockRaises) {
  TGIFImage picture;
  TGIFSubImage* frame = test::AddFrame(picture, 1, 1, {0}, 2);
  // The introducer is checked before the label. The first case has the comment's own label behind
  // a wrong introducer; the second has a valid introducer with the label of a graphic control
  // block.
  const std::pair<Bytes, std::string> cases[] = {
      {{0x2C, 0xFE, 0}, "Invalid extension introducer"},
      {{0x21, 0xF9, 0}, "Internal error: Extension Instance does not match Extension Label"},
  };
  for (const auto& [bytes, message] : cases) {
    TMemoryStream stream(bytes);
    TGIFCommentExtension comment(frame);
    try {
      comment.LoadFromStream(stream);
      // This is reached just when the load raises nothing, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << message;
    } catch (const GIFException& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

}  // namespace
}  // namespace colvarin
