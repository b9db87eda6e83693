// Rendering GIF frames: bitmaps and masks from the pixels, the dithered build
// for palette displays, scaling, tiling, transparent drawing and the picture's
// own drawing.
#include <gtest/gtest.h>

#include "gif/ColorReduction.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"

namespace colvarin {
namespace {

constexpr TColor Red = RGB(255, 0, 0), Green = RGB(0, 255, 0), Blue = RGB(0, 0, 255);

// A frame of the given pixels and map, optionally with a transparent index.
TGIFSubImage& AddFrame(TGIFImage& Gif, int Left, int Top, int Width, int Height, std::vector<TColor> Map,
                       std::vector<uint8_t> Pixels, int TransparentIndex = -1) {
  // The frame is filled completely before the picture takes it over. An empty pixel list skips
  // SetPixelData, which is how the 0 x 0 frame below is made.
  auto frame = std::make_unique<TGIFSubImage>(&Gif);
  frame->SetFrameBounds(Left, Top, Width, Height);
  for (TColor c : Map) frame->LocalMap().Add(c);
  if (!Pixels.empty()) frame->SetPixelData(Pixels);
  if (TransparentIndex >= 0) {
    auto gce = std::make_unique<TGIFGraphicControlExtension>(frame.get());
    // The plain pointer is taken first because the move empties gce. From then on the frame's
    // extension list owns the object, and raw is only used to set its fields.
    TGIFGraphicControlExtension* raw = gce.get();
    frame->Extensions().Add(std::move(gce));
    raw->SetTransparent(true);
    raw->SetTransparentIndex(TransparentIndex);
  }
  // Moving the unique_ptr hands over ownership but leaves the object where it is, so the reference
  // stays good as long as Gif keeps the frame.
  TGIFSubImage& ref = *frame;
  Gif.Add(std::move(frame));
  return ref;
}

// The leftmost pixel is the highest bit of its byte: X = 10 reads byte 1 with 0x80 >> 2 = 0x20.
bool MaskBit(const TBitmap& Mask, int X, int Y) { return (Mask.ScanLine(Y)[X >> 3] & (0x80 >> (X & 7))) != 0; }

TEST(RenderBitmap, CopiesPixelsWithTheFramePalette) {
  TGIFImage gif;
  // Assigning the options drops the default dithering bits, so the map indexes are expected
  // unchanged in the bitmap.
  gif.PaintOptions = gdTransparent;
  TGIFSubImage& frame = AddFrame(gif, 0, 0, 3, 2, {Red, Green, Blue}, {0, 1, 2, 2, 1, 0});
  TBitmap* bitmap = frame.RenderBitmap();
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->PixelFormat(), pf8bit);
  EXPECT_EQ(bitmap->Pixel(0, 0), Red);
  EXPECT_EQ(bitmap->Pixel(2, 0), Blue);
  EXPECT_EQ(bitmap->Pixel(0, 1), Blue);
  // The raw byte is checked as well as the colour: pixel (1, 1) is the fifth value of the list,
  // index 1.
  EXPECT_EQ(bitmap->ScanLine(1)[1], 1);
  EXPECT_EQ(frame.RenderBitmap(), bitmap);  // cached
  EXPECT_EQ(frame.FrameMask(), nullptr);
}

TEST(RenderBitmap, MaskOfAFullyTransparentFrame17Wide) {
  TGIFImage gif;
  TGIFSubImage& frame = AddFrame(gif, 0, 0, 17, 3, {Red, Green}, std::vector<uint8_t>(17 * 3, 1), 1);
  ASSERT_TRUE(frame.Transparent());
  ASSERT_TRUE(frame.MaskAvailable());
  const TBitmap& mask = *frame.FrameMask();
  EXPECT_EQ(mask.PixelFormat(), pf1bit);
  EXPECT_EQ(mask.Width(), 17);
  // 17 one-bit pixels fill 3 bytes, and rows are padded to a multiple of 4.
  EXPECT_EQ(mask.RowBytes(), 4);
  for (int y = 0; y < 3; ++y) {
    const uint8_t* row = mask.ScanLine(y);
    EXPECT_EQ(row[0], 0xFF);
    EXPECT_EQ(row[1], 0xFF);
    // Only pixel 16 falls in the third byte, as its highest bit. The 15 padding bits after it must
    // stay clear although every pixel is transparent.
    EXPECT_EQ(row[2], 0x80);
    EXPECT_EQ(row[3], 0x00);
  }
  EXPECT_FALSE(frame.MaskNeeded());
}

TEST(RenderBitmap, TransparentIndexUnusedGivesNoMask) {
  TGIFImage gif;
  // Index 2 is declared transparent, but the pixels use only 0 and 1, so a mask would hold
  // nothing.
  TGIFSubImage& frame = AddFrame(gif, 0, 0, 2, 2, {Red, Green, Blue}, {0, 1, 1, 0}, 2);
  EXPECT_FALSE(frame.MaskAvailable());
  // Drawn opaque: every pixel of the target is the frame's.
  TBitmap target(2, 2, pf24bit);
  gif.PaintOptions = gdTransparent;
  gif.Draw(target.Canvas(), Rect(0, 0, 2, 2));
  EXPECT_EQ(target.Pixel(0, 0), Red);
  EXPECT_EQ(target.Pixel(1, 0), Green);
}

TEST(RenderBitmap, EmptyFrameAndCancelledBuild) {
  TGIFImage gif;
  TGIFSubImage& empty = AddFrame(gif, 0, 0, 0, 0, {Red}, {});
  EXPECT_EQ(empty.RenderBitmap(), nullptr);
  // For a frame without pixels the two calls differ: RenderBitmap returns null, while BuildBitmap
  // returns a bitmap object that is empty.
  const std::unique_ptr<TBitmap> built = empty.BuildBitmap();
  EXPECT_TRUE(built->Empty());

  TGIFImage cancelled;
  TGIFSubImage& frame = AddFrame(cancelled, 0, 0, 2, 2, {Red, Green}, {0, 1, 1, 0});
  // The handler stops the build at its first running report. The exception must not reach the
  // caller: RenderBitmap returns null and no half-built bitmap is kept.
  cancelled.OnProgress = [](TObject*, TProgressStage Stage, uint8_t, bool, const TRect&, const std::string&) {
    if (Stage == TProgressStage::psRunning) Abort();
  };
  EXPECT_EQ(frame.RenderBitmap(), nullptr);
  EXPECT_EQ(frame.FrameBitmap(), nullptr);
  TBitmap target(2, 2, pf24bit);
  cancelled.PaintOptions = 0;
  // The handler is still installed, so the build that Draw needs is cancelled too and the new
  // target keeps its white pixels.
  cancelled.Draw(target.Canvas(), Rect(0, 0, 2, 2));
  EXPECT_EQ(target.Pixel(0, 0), clWhite);  // nothing drawn
}

TEST(RenderBitmap, ProgressReportsRenderingWithRowPercentages) {
  TGIFImage gif;
  TGIFSubImage& frame = AddFrame(gif, 0, 0, 1, 70, {Red}, std::vector<uint8_t>(70, 0));
  std::vector<std::pair<TProgressStage, int>> events;
  gif.OnProgress = [&](TObject*, TProgressStage Stage, uint8_t Percent, bool, const TRect&, const std::string& Msg) {
    EXPECT_EQ(Msg, "Rendering...");
    events.push_back({Stage, Percent});
  };
  frame.RenderBitmap();
  // The expected values fit a report every 32 rows, rounded to the nearest percent: 32 of 70 is
  // 45.7, giving 46, and 64 of 70 is 91.4, giving 91.
  const std::vector<std::pair<TProgressStage, int>> expected = {
      {TProgressStage::psStarting, 0}, {TProgressStage::psRunning, 0}, {TProgressStage::psRunning, 46},
      {TProgressStage::psRunning, 91}, {TProgressStage::psEnding, 100}};
  EXPECT_EQ(events, expected);
}

TEST(DitheredBitmap, OnlyWhenThePictureShouldDither) {
  const std::vector<TColor> map = {RGB(252, 252, 252), RGB(100, 100, 100)};
  TGIFImage autoDither;  // gdDither with gdAutoDither on a true-colour display: a plain copy
  ASSERT_TRUE((autoDither.PaintOptions & gdDither) && (autoDither.PaintOptions & gdAutoDither));
  TGIFSubImage& plain = AddFrame(autoDither, 0, 0, 2, 1, map, {0, 1});
  EXPECT_EQ(plain.RenderBitmap()->ScanLine(0)[1], 1);

  TGIFImage always;
  // Without gdAutoDither the display no longer matters: gdDither alone makes the build dither,
  // even in true colour.
  always.PaintOptions = gdDither;
  TGIFSubImage& frame = AddFrame(always, 0, 0, 2, 1, map, {0, 1});
  TBitmap* bitmap = frame.RenderBitmap();
  ASSERT_NE(bitmap, nullptr);
  // 252 is level (252 + 3) div 51 = 5: the cube's white, 215. Its error -3 carries
  // (7 x -3 + 8) div 16 = 0 to the grey, which is level 2 on every channel.
  EXPECT_EQ(bitmap->ScanLine(0)[0], 215);
  EXPECT_EQ(bitmap->Pixel(0, 0), clWhite);
  // A cube index is 36 x red + 6 x green + blue level, so a grey of level n sits at 43n: level 2
  // is 86, and white, level 5, is 215.
  EXPECT_EQ(bitmap->ScanLine(0)[1], 2 * 43);
  EXPECT_EQ(bitmap->GetPalette()->ColorOf(43), RGB(51, 51, 51));
}

TEST(DitheredBitmap, OpaqueFrameMatchesTheWebCubeReduction) {
  // The frame's colours dithered onto the cube give what the reduction of the
  // same true-colour picture gives.
  const int width = 9, height = 5;
  std::vector<TColor> map;
  // The last entry wraps in its red channel: 11 x 23 + 7 = 260 is stored as 4. That is harmless,
  // since both pictures take their colours from this map.
  for (int i = 0; i < 12; ++i)
    map.push_back(RGB(static_cast<uint8_t>(i * 23 + 7), static_cast<uint8_t>(250 - i * 19), static_cast<uint8_t>(i * i * 2)));
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
  TBitmap truecolour(width, height, pf24bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Steps of 5 and 7 share no factor with 12, so neighbouring pixels differ in both directions
      // and the error diffusion has work at every step.
      const auto index = static_cast<uint8_t>((x * 5 + y * 7) % 12);
      pixels[static_cast<size_t>(y * width + x)] = index;
      truecolour.SetPixel(x, y, map[index]);
    }
  TGIFImage gif;
  gif.PaintOptions = gdDither;
  TGIFSubImage& frame = AddFrame(gif, 0, 0, width, height, map, pixels);
  TBitmap* bitmap = frame.RenderBitmap();
  ASSERT_NE(bitmap, nullptr);
  // The comparison below is of raw indexes, not colours, so the two paths must agree on the order
  // of the cube's entries as well as on the diffusion.
  const std::unique_ptr<TBitmap> reduced = ReduceBitmapColors(truecolour, rdWeb216, dkFloydSteinberg, nullptr, 8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) EXPECT_EQ(bitmap->ScanLine(y)[x], reduced->ScanLine(y)[x]) << x << ", " << y;
  EXPECT_EQ(frame.FrameMask(), nullptr);
}

TEST(DitheredBitmap, TransparentPixelsKeepTheFillAndMaskInBothDirections) {
  TGIFImage gif;
  gif.PaintOptions = gdDither;
  // Row 0 runs left to right, row 1 right to left; index 2 is transparent.
  const std::vector<uint8_t> pixels = {2, 0, 1, 0, 0, 0, 0, 0, 0, 2,  //
                                       0, 2, 1, 1, 1, 1, 1, 1, 2, 0};
  // Black and white are exact cube colours, indexes 0 and 215, so they leave no error to spread.
  // An opaque pixel with another value would mean that the transparent colour had leaked into its
  // neighbours. Ten columns also carry the mask into a second byte.
  TGIFSubImage& frame = AddFrame(gif, 0, 0, 10, 2, {clBlack, clWhite, RGB(102, 51, 204)}, pixels, 2);
  TBitmap* bitmap = frame.RenderBitmap();
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(frame.FrameMask(), nullptr);
  // f = (MulDiv(6, 51, 51) + 204 div 51 + MulDiv(36, 102, 51) + 1) mod 256 = 6 + 4 + 72 + 1.
  const int fill = 83;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool transparent = pixels[static_cast<size_t>(y * 10 + x)] == 2;
      EXPECT_EQ(MaskBit(*frame.FrameMask(), x, y), transparent) << x << ", " << y;
      if (transparent) EXPECT_EQ(bitmap->ScanLine(y)[x], fill) << x << ", " << y;
      else EXPECT_EQ(bitmap->ScanLine(y)[x], pixels[static_cast<size_t>(y * 10 + x)] == 0 ? 0 : 215) << x << ", " << y;
    }
}

TEST(Painting, ScaleToTargetMapsTheFrameRectangle) {
  TGIFImage gif;
  gif.SetWidth(100);
  gif.SetHeight(50);
  TGIFSubImage& frame = AddFrame(gif, 10, 5, 20, 10, {Red}, std::vector<uint8_t>(200, 0));
  // The target is twice the 100 x 50 screen, so left 10 becomes 20 and right 10 + 20 = 30 becomes
  // 60.
  EXPECT_EQ(frame.ScaleToTarget(Rect(0, 0, 200, 100)), Rect(20, 10, 60, 30));
  // At half size the offset of the target is added after scaling, and halves round up: top 5 gives
  // 2.5, so 3 + 3 = 6, and bottom 15 gives 7.5, so 3 + 8 = 11.
  EXPECT_EQ(frame.ScaleToTarget(Rect(7, 3, 57, 28)), Rect(12, 6, 22, 11));
}

TEST(Painting, TilingRepeatsThePictureFromTheCorner) {
  TGIFImage gif;
  std::vector<uint8_t> pixels(32 * 32, 0);
  pixels[0] = 1;  // one marked pixel per tile
  AddFrame(gif, 0, 0, 32, 32, {Blue, Red}, pixels);
  gif.PaintOptions = gdTile;
  TBitmap target(100, 50, pf24bit);
  gif.Draw(target.Canvas(), Rect(0, 0, 100, 50));
  int marks = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x)
      if (target.Pixel(x, y) == Red) {
        ++marks;
        EXPECT_EQ(x % 32, 0);
        EXPECT_EQ(y % 32, 0);
      }
  // Tiles start at x = 0, 32, 64, 96 and y = 0, 32.
  EXPECT_EQ(marks, 4 * 2);
  EXPECT_EQ(target.Pixel(99, 49), Blue);  // the last tiles are clipped, not skipped
}

TEST(Painting, TilesStartAtTheFramePosition) {
  TGIFImage gif;
  gif.SetWidth(16);
  gif.SetHeight(16);
  std::vector<uint8_t> pixels(8 * 8, 0);
  pixels[0] = 1;
  AddFrame(gif, 3, 2, 8, 8, {Blue, Red}, pixels);
  // Tiles advance by the 16 x 16 screen, not by the 8 x 8 frame: the marks fall at x = 3, 19, 35
  // and y = 2, 18.
  gif.PaintOptions = gdTile;
  TBitmap target(40, 20, pf24bit);
  gif.Draw(target.Canvas(), Rect(0, 0, 40, 20));
  std::vector<std::pair<int, int>> marks;
  // Scanning row by row fixes the order of the marks, which the comparison with the expected list
  // depends on.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      if (target.Pixel(x, y) == Red) marks.push_back({x, y});
  const std::vector<std::pair<int, int>> expected = {{3, 2}, {19, 2}, {35, 2}, {3, 18}, {19, 18}, {35, 18}};
  EXPECT_EQ(marks, expected);
}

TEST(Painting, TransparentPixelsLeaveTheDestination) {
  TGIFImage gif;
  gif.PaintOptions = gdTransparent;
  AddFrame(gif, 0, 0, 2, 2, {Red, Green}, {0, 1, 1, 0}, 1);
  TBitmap target(4, 4, pf24bit);
  // Blue is not in the frame's map, so a blue pixel after drawing can only be the old background.
  target.Canvas().Brush.Color = Blue;
  target.Canvas().FillRect(Rect(0, 0, 4, 4));
  gif.Draw(target.Canvas(), Rect(0, 0, 4, 4));  // stretched twice
  EXPECT_EQ(target.Pixel(0, 0), Red);
  EXPECT_EQ(target.Pixel(1, 1), Red);
  // Each source pixel covers a 2 x 2 block, so (2, 0) comes from source pixel (1, 0), which has
  // the transparent index 1.
  EXPECT_EQ(target.Pixel(2, 0), Blue);
  EXPECT_EQ(target.Pixel(0, 3), Blue);
  EXPECT_EQ(target.Pixel(3, 3), Red);

  // Without gdTransparent the index's own colour is drawn.
  gif.PaintOptions = 0;
  gif.Draw(target.Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(target.Pixel(2, 0), Green);
}

TEST(Painting, SeveralFramesDrawTheFirstAndTheWholeScreenBitmap) {
  TGIFImage gif;
  gif.SetWidth(4);
  gif.SetHeight(2);
  AddFrame(gif, 1, 0, 2, 2, {Red, Green}, {0, 1, 1, 0});
  AddFrame(gif, 0, 0, 4, 2, {Blue}, std::vector<uint8_t>(8, 0));
  TBitmap target(4, 2, pf24bit);
  gif.Draw(target.Canvas(), Rect(0, 0, 4, 2));
  // The first frame starts at x = 1, so column 0 keeps the target's white. Blue here would mean
  // that the second frame had been drawn.
  EXPECT_EQ(target.Pixel(0, 0), clWhite);
  EXPECT_EQ(target.Pixel(1, 0), Red);
  EXPECT_EQ(target.Pixel(2, 0), Green);

  TBitmap copy;
  // Assigning the picture gives the whole 4 x 2 screen with the first frame at its offset, so (1,
  // 1) is the frame's own pixel (0, 1).
  copy.Assign(&gif);
  ASSERT_EQ(copy.Width(), 4);
  ASSERT_EQ(copy.Height(), 2);
  EXPECT_EQ(copy.Pixel(1, 1), Green);
  EXPECT_EQ(copy.Pixel(2, 1), Red);

  TBitmap frameCopy;
  // SubImage counts from zero. Assigning a frame instead of the picture is how a later frame is
  // reached.
  frameCopy.Assign(gif.Images().SubImage(1));
  EXPECT_EQ(frameCopy.Pixel(3, 1), Blue);
}

}  // namespace
}  // namespace colvarin
