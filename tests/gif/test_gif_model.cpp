// The object model: colour maps, frame bounds and the logical screen, pixels,
// frame lists, palettes, copies and the clipboard.
#include <gtest/gtest.h>

#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFRegistration.h"
#include "platform/Bitmap.h"
#include "platform/Clipboard.h"
#include "platform/Picture.h"
#include "test_gif_helpers.h"

namespace colvarin {
namespace {

using test::AddFrame;
using test::Bytes;
using test::WarningLog;

std::string ErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& e) {
    return e.what();
  }
  // An empty string means that nothing was thrown, so comparing the result with a message also
  // proves that the call failed. Exceptions of other types pass through to the test framework.
  return "";
}

TEST(Picture, NewPictureIsEmptyWithDefaults) {
  TGIFImage picture;
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.FileVersion(), fvUnknown);
  EXPECT_EQ(picture.PaintOptions, 0x060F);
  EXPECT_EQ(picture.ReductionMethod, rdWeb216);
  EXPECT_EQ(picture.PaletteBits, 8);
  EXPECT_EQ(picture.DitherKind, dkNearest);
  EXPECT_EQ(picture.CompressionKind, ckLZW);
  EXPECT_EQ(picture.SpeedPercent, 100);
  EXPECT_EQ(picture.PaintBackground, clNone);
}

TEST(ColorMap, CapacityCountAndBits) {
  TGIFImage picture;
  TGIFColorMap& map = picture.GlobalColorMap();
  // Pairs of an entry count and the capacity expected at it. Capacity starts at 16 and doubles
  // when exceeded: 17 entries give 32, 33 give 64.
  const std::vector<std::pair<int, int>> capacity = {{1, 16}, {16, 16}, {17, 32}, {33, 64}, {250, 256}};
  // Pairs of an entry count and its bits: the smallest b with 1 << b not below the count, but 1
  // for a single entry. So 5 entries need 3 bits and 129 need 8.
  const std::vector<std::pair<int, int>> bits = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {128, 7}, {129, 8}, {256, 8}};
  EXPECT_EQ(map.TableBits(), 0);
  // One map grows by one entry per step, so n is its count and each pair is checked just as that
  // count is reached.
  for (int n = 1; n <= 256; ++n) {
    map.Add(RGB(static_cast<uint8_t>(n), 0, 0));
    for (auto [count, cap] : capacity) {
      if (count == n) {
        EXPECT_EQ(map.Capacity(), cap) << n;
      }
    }
    for (auto [count, b] : bits) {
      if (count == n) {
        EXPECT_EQ(map.TableBits(), b) << n;
      }
    }
  }
  // The map holds 256 entries here, so this would be the 257th.
  EXPECT_EQ(ErrorOf([&] { map.Add(clBlack); }), "Color table overflow");
}

TEST(ColorMap, LookupsAndSystemColours) {
  TGIFImage picture;
  WarningLog log;
  log.Attach(picture);
  TGIFColorMap& map = picture.GlobalColorMap();
  // Red is stored twice, at 3 and 10, to show which of two equal entries a lookup returns. The
  // other entries have green and blue 1, so none of them equals red.
  for (int i = 0; i < 12; ++i) map.Add(i == 3 || i == 10 ? clRed : RGB(static_cast<uint8_t>(i), 1, 1));
  // An unsorted map answers with the last match, a sorted one with the first. SetSorted only
  // changes the flag here; the entries stay where they are.
  EXPECT_EQ(map.IndexOf(clRed), 10);
  map.SetSorted(true);
  EXPECT_EQ(map.IndexOf(clRed), 3);
  EXPECT_EQ(map.IndexOf(clBlue), -1);
  // the high byte is ignored
  map.Add(0x80000005);
  EXPECT_EQ(map.Entry(12), (TGIFColor{5, 0, 0}));
  // Thirteen entries are numbered 0 to 12, so 13 is the first index out of range.
  EXPECT_EQ(ErrorOf([&] { map.Delete(13); }), "Invalid color index");
  TGIFColorMap& small = picture.Header().GlobalMap();
  small.Clear();
  small.Add(clRed), small.Add(clLime), small.Add(clBlue);
  // An index past the end gives entry 0 and a warning, not an exception. Wrapping round would have
  // given 5 % 3 = 2, which is blue.
  EXPECT_EQ(small.ColorAt(5), clRed);
  EXPECT_EQ(log.Count("Invalid color index"), 1);
  small.Clear();
  EXPECT_EQ(ErrorOf([&] { small.ColorAt(0); }), "Color table is empty");
  // The empty map has no entry to fall back on, so it warns as before and then throws.
  EXPECT_EQ(log.Count("Invalid color index"), 2);
}

TEST(ColorMap, SortByUsageReordersRemapsAndDropsUnused) {
  TGIFImage picture;
  // entries 0..3 used 1, 3, 0 and 2 times
  TGIFSubImage* frame = AddFrame(picture, 6, 1, {0, 1, 1, 1, 3, 3}, 4);
  auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
  // Index 3 is made transparent so that the sort has to renumber it together with the pixels.
  gce->SetTransparentIndex(3);
  gce->SetTransparent(true);
  frame->Extensions().Add(std::move(gce));
  EXPECT_TRUE(frame->LocalMap().SortByUsage());
  EXPECT_TRUE(frame->LocalMap().Sorted());
  // By falling use the old entries come out as 1, 3, 0, so old 1 becomes 0, old 3 becomes 1 and
  // old 0 becomes 2. Old entry 2 is unused and dropped, which leaves three.
  EXPECT_EQ(test::PixelsOf(*frame), (Bytes{2, 0, 0, 0, 1, 1}));
  EXPECT_EQ(frame->LocalMap().Count(), 3);
  EXPECT_EQ(frame->LocalMap().Entry(0), (TGIFColor{1, 1, 0}));
  EXPECT_EQ(frame->ControlBlock()->TransparentIndex(), 1);

  // already in usage order: only Sorted changes, unused entries stay
  TGIFImage other;
  // The use counts are 3, 2, 1 and 0, already falling, so no pixel needs a new index.
  TGIFSubImage* ordered = AddFrame(other, 6, 1, {0, 0, 0, 1, 1, 2}, 4);
  EXPECT_TRUE(ordered->LocalMap().SortByUsage());
  EXPECT_EQ(ordered->LocalMap().Count(), 4);
  EXPECT_EQ(test::PixelsOf(*ordered), (Bytes{0, 0, 0, 1, 1, 2}));
  // the global map of a picture without frames, and tiny maps, answer false
  TGIFImage none;
  none.GlobalColorMap().Add(clRed), none.GlobalColorMap().Add(clBlue);
  EXPECT_FALSE(none.GlobalColorMap().SortByUsage());
}

TEST(Frames, BoundsGrowTheScreen) {
  {
    TGIFImage picture;
    WarningLog log;
    log.Attach(picture);
    // The far edges are 10 + 100 = 110 and 10 + 50 = 60. No screen size was set before, so the
    // screen grows without a warning.
    AddFrame(picture, 100, 50, {}, 2, 10, 10);
    EXPECT_EQ(picture.Width(), 110);
    EXPECT_EQ(picture.Height(), 60);
    EXPECT_TRUE(log.Messages.empty());
  }
  {
    TGIFImage picture;
    // With a size set beforehand the same frame still enlarges the screen, but now it is reported.
    picture.SetWidth(50);
    picture.SetHeight(50);
    WarningLog log;
    log.Attach(picture);
    AddFrame(picture, 100, 50, {}, 2, 10, 10);
    // Comparing the whole list also fixes the order of the messages and rules out repeats.
    EXPECT_EQ(log.Messages, (std::vector<std::string>{"Image width too small for contained frames",
                                                      "Image height too small for contained frames",
                                                      "Image exceeds Logical Screen size"}));
    EXPECT_EQ(picture.Width(), 110);
    // A frame reaches to 110, so shrinking the screen below that is refused and the old width
    // stays.
    EXPECT_EQ(ErrorOf([&] { picture.SetWidth(100); }), "Image width too small for contained frames");
    EXPECT_EQ(picture.Width(), 110);
    int changes = 0;
    // The handler is set after the frame was added, so it counts only the width changes below.
    // Setting the current value again must not fire it.
    picture.OnChange = [&](TObject*) { ++changes; };
    picture.SetWidth(110);
    EXPECT_EQ(changes, 0);
    picture.SetWidth(120);
    EXPECT_EQ(changes, 1);
  }
}

TEST(Frames, SizeChangesReallocateAndMovesKeepPixels) {
  TGIFImage picture;
  TGIFSubImage* frame = AddFrame(picture, 2, 2, {1, 2, 3, 4}, 8);
  frame->SetLeft(5);
  EXPECT_EQ(test::PixelsOf(*frame), (Bytes{1, 2, 3, 4}));
  frame->SetWidth(3);
  // A new size gives a new buffer of 3 x 2 zeros; the old pixels are not carried over.
  EXPECT_EQ(test::PixelsOf(*frame), Bytes(6, 0));
  EXPECT_EQ(ErrorOf([&] { frame->PixelAt(-1, 0); }), "Invalid pixel coordinates");
  // The frame has rows 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(ErrorOf([&] { frame->ScanRow(2); }), "Invalid pixel coordinates");
  // Passing through zero in either direction must work and leave no stale buffer behind.
  frame->SetHeight(0);
  frame->SetHeight(1);
  frame->SetWidth(0);
  EXPECT_TRUE(frame->PixelsEmpty());
}

TEST(Frames, ScanRowOfZeroSizedFrameIsEmpty) {
  TGIFImage picture;
  auto frame = std::make_unique<TGIFSubImage>(&picture);
  frame->SetFrameBounds(0, 0, 0, 1);  // zero width, one row
  // Row 0 is within the height of 1, so the error is about the missing pixels and not about the
  // coordinates.
  EXPECT_EQ(ErrorOf([&] { frame->ScanRow(0); }), "Image is empty");
}

TEST(Frames, PixelsAreReplacedOnlyByExactlyWidthTimesHeight) {
  TGIFImage picture;
  TGIFSubImage* frame = AddFrame(picture, 3, 2, {0, 1, 2, 3, 4, 5}, 8);
  // Six pixels are needed; none, one too few and one too many are each refused, and the old pixels
  // must survive the refusal.
  for (const Bytes& wrong : {Bytes{}, Bytes(5, 1), Bytes(7, 1)}) {
    EXPECT_EQ(ErrorOf([&] { frame->SetPixelData(wrong); }), "Invalid pixel coordinates") << wrong.size();
    EXPECT_EQ(test::PixelsOf(*frame), (Bytes{0, 1, 2, 3, 4, 5}));
  }
  // Builds the cached bitmap first, so that the nullptr check below shows it being dropped.
  frame->RenderBitmap();
  frame->SetPixelData(Bytes(6, 7));
  EXPECT_EQ(test::PixelsOf(*frame), Bytes(6, 7));
  EXPECT_EQ(frame->FrameBitmap(), nullptr);  // the cache followed the pixels
}

TEST(Frames, TransparencyIsTheControlBlocksFlag) {
  TGIFImage picture;
  TGIFSubImage* frame = AddFrame(picture, 1, 1, {0}, 4);
  EXPECT_FALSE(frame->Transparent());
  EXPECT_EQ(frame->TransparentIndex(), -1);
  TGIFGraphicControlExtension& block = frame->EnsureControlBlock();
  // A second call returns the same block, so the frame does not collect several of them.
  EXPECT_EQ(&frame->EnsureControlBlock(), &block);
  EXPECT_EQ(frame->Extensions().Count(), 1);
  block.SetTransparentIndex(2);
  // The index counts only once the flag is set; until then the frame reports -1.
  EXPECT_EQ(frame->TransparentIndex(), -1);
  block.SetTransparent(true);
  EXPECT_TRUE(frame->Transparent());
  EXPECT_EQ(frame->TransparentIndex(), 2);
  // A copy carries the block, so its transparency too.
  TGIFSubImage copy(&picture);
  copy.Assign(frame);
  EXPECT_TRUE(copy.Transparent());
  // The copy has a block of its own, so a later change to one frame's transparency does not reach
  // the other.
  EXPECT_NE(copy.ControlBlock(), frame->ControlBlock());
}

TEST(Frames, ActiveMapPrefersLocalThenGlobal) {
  TGIFImage picture;
  TGIFSubImage* frame = AddFrame(picture, 1, 1, {0}, 0);
  // With both maps empty the local one is returned, so callers get a map to work with in this case
  // too.
  EXPECT_EQ(&frame->ActiveMap(), &frame->LocalMap());
  picture.GlobalColorMap().Add(clRed);
  EXPECT_EQ(&frame->ActiveMap(), &picture.GlobalColorMap());
  frame->LocalMap().Add(clBlue);
  EXPECT_EQ(&frame->ActiveMap(), &frame->LocalMap());
}

TEST(Picture, AddRefusesNonGraphics) {
  TGIFImage picture;
  TPersistent notAGraphic;
  EXPECT_EQ(ErrorOf([&] { picture.Add(&notAGraphic); }), "Object type not supported for operation");
}

TEST(Picture, DestroyingAFrameLeavesTheList) {
  TGIFImage picture;
  AddFrame(picture, 1, 1, {0}, 2);
  AddFrame(picture, 1, 1, {0}, 2);
  TGIFSubImage* first = picture.Images().SubImage(0);
  // Remove takes the frame off the list without destroying it. The caller then owns it and must
  // delete it.
  picture.Images().Remove(first);
  delete first;
  EXPECT_EQ(picture.Images().Count(), 1);
}

TEST(Picture, PaletteComesFromTheGlobalMapAndIsDroppedOnChange) {
  TGIFImage picture;
  picture.PaintOptions = gdTransparent;  // no dithering
  EXPECT_EQ(picture.GetPalette(), nullptr);
  AddFrame(picture, 1, 1, {0}, 3);
  const TPalette* local = picture.GetPalette();
  ASSERT_NE(local, nullptr);
  // Without a global map the palette comes from the frame's local map of three entries.
  EXPECT_EQ(local->Count(), 3);
  picture.GlobalColorMap().Add(clRed);
  // Adding a colour drops the old palette, so the pointer in local must not be used from here on.
  const TPalette* global = picture.GetPalette();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->Count(), 1);
  EXPECT_EQ((*global)[0], (TPaletteEntry{255, 0, 0, PC_NOCOLLAPSE}));
  picture.PaintOptions = gdDither;
  // Setting nullptr discards the cached palette, so the next request builds one for dithering: 6 x
  // 6 x 6 = 216 colours under the default rdWeb216.
  picture.SetPalette(nullptr);
  EXPECT_EQ(picture.GetPalette()->Count(), 216);
}

TEST(Picture, CopyKeepsFramesMapsExtensionsAndSettings) {
  TGIFImage source;
  source.GlobalColorMap().Add(clRed);
  source.GlobalColorMap().Add(clBlue);
  TGIFSubImage* a = AddFrame(source, 2, 1, {0, 1}, 0);
  auto gce = std::make_unique<TGIFGraphicControlExtension>(a);
  gce->SetTransparentIndex(1);
  gce->SetTransparent(true);
  a->Extensions().Add(std::move(gce));
  AddFrame(source, 1, 1, {2}, 4);
  source.ReductionMethod = rdOctree;
  source.CompressionKind = ckRunLength;
  // A handler is set on the source so that finding none on the copy proves that handlers are not
  // copied.
  source.OnFormatWarning = [](TObject*, int, const std::string&) {};
  TGIFImage copy;
  copy.Assign(&source);
  ASSERT_EQ(copy.Images().Count(), 2);
  TGIFSubImage* c = copy.Images().SubImage(0);
  EXPECT_EQ(test::PixelsOf(*c), (Bytes{0, 1}));
  ASSERT_NE(c->ControlBlock(), nullptr);
  EXPECT_NE(c->ControlBlock(), a->ControlBlock());
  EXPECT_TRUE(c->Transparent());
  EXPECT_EQ(c->ControlBlock()->TransparentIndex(), 1);
  EXPECT_EQ(copy.Images().SubImage(1)->LocalMap().Count(), 4);
  EXPECT_EQ(copy.GlobalColorMap().Count(), 2);
  EXPECT_EQ(copy.ReductionMethod, rdOctree);
  // The compression kind is not copied either: the source has ckRunLength while the copy keeps the
  // default.
  EXPECT_EQ(copy.CompressionKind, ckLZW);
  EXPECT_FALSE(copy.OnFormatWarning);
  EXPECT_FALSE(copy.OnProgress);
  // The bytes agree despite the different compression kinds because frames of two and one pixels
  // give the same codes in both. Larger frames could differ here.
  EXPECT_EQ(test::SaveBytes(copy), test::SaveBytes(source));
}

TEST(Registration, GifExtensionAndClipboardFormat) {
  RegisterGIFImage();
  const auto format = TPicture::FindFileFormat("gif");
  // Stops before format is dereferenced below.
  ASSERT_TRUE(format);
  EXPECT_EQ(format->Description, "GIF Image");
  EXPECT_EQ(format->GraphicClass.Create()->ClassName(), "TGIFImage");
  EXPECT_TRUE(TPicture::SupportsClipboardFormat(RegisterClipboardFormat("GIF Image")));
}

TEST(Clipboard, GifFormatRoundTrip) {
  TGIFImage picture;
  AddFrame(picture, 2, 2, {0, 1, 1, 0}, 2);
  const Bytes bytes = test::SaveBytes(picture);
  const TClipboardFormat format = RegisterClipboardFormat("GIF Image");
  TGIFImage pasted;
  // The clipboard data is a plain GIF file in memory, the same bytes that SaveToStream writes.
  pasted.LoadFromClipboardFormat(format, &bytes, nullptr);
  ASSERT_EQ(pasted.Images().Count(), 1);
  EXPECT_EQ(test::PixelsOf(*pasted.Images().SubImage(0)), (Bytes{0, 1, 1, 0}));
  EXPECT_EQ(ErrorOf([&] { pasted.LoadFromClipboardFormat(CF_TEXT, &bytes, nullptr); }),
            "Format de Presse-papiers non supporté");
  // an empty picture puts nothing on the clipboard
  Clipboard().Clear();
  TGIFImage empty;
  TClipboardFormat f = 0;
  TClipboardData data;
  TPaletteHandle palette;
  empty.SaveToClipboardFormat(f, data, palette);
  // The clipboard was cleared above, so content left by an earlier test cannot affect this check.
  EXPECT_FALSE(Clipboard().HasFormat(format));
}

}  // namespace
}  // namespace colvarin
