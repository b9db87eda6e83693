/*
 * Draws on tiny in-memory bitmaps and reads single pixels back to check clipping, scaling, copy
 * modes, masks, transparency and outlines. Filled prepares an evenly coloured picture through the
 * canvas itself; a test then sets pen, brush or copy mode, draws, and compares. Rectangles leave
 * out their right and bottom edges, so several checks sample a pixel on either side of such an
 * edge.
 */
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

using namespace colvarin;

namespace {
TBitmap Filled(int w, int h, TColor c, TPixelFormat f = pf24bit) {
  TBitmap b(w, h, f);
  b.Canvas().Brush.Color = c;
  b.Canvas().FillRect({0, 0, w, h});
  return b;
}
}  // namespace

TEST(Canvas, FillRectIsClippedToThePicture) {
  TBitmap b = Filled(4, 4, clWhite);
  b.Canvas().Brush.Color = clRed;
  // Only columns 0 and 1 of rows 2 and 3 lie inside both the rectangle and the picture.
  b.Canvas().FillRect({-5, 2, 2, 100});
  EXPECT_EQ(b.Pixel(0, 3), clRed);
  EXPECT_EQ(b.Pixel(1, 2), clRed);
  EXPECT_EQ(b.Pixel(2, 2), clWhite);
  EXPECT_EQ(b.Pixel(0, 1), clWhite);
  // The brush colour is still red, so (0, 0) staying white shows that the clear style paints
  // nothing.
  b.Canvas().Brush.Style = bsClear;
  b.Canvas().FillRect({0, 0, 4, 4});
  EXPECT_EQ(b.Pixel(0, 0), clWhite);
}

TEST(Canvas, StretchRepeatsAndDropsWithoutSmoothing) {
  TBitmap src(2, 1, pf24bit);
  src.SetPixel(0, 0, clRed);
  src.SetPixel(1, 0, clBlue);
  TBitmap wide = Filled(5, 1, clWhite);
  wide.Canvas().StretchDraw({0, 0, 5, 1}, src);
  const TColor expectWide[] = {clRed, clRed, clRed, clBlue, clBlue};  // column x takes source x * 2 / 5
  for (int x = 0; x < 5; ++x) EXPECT_EQ(wide.Pixel(x, 0), expectWide[x]) << x;

  TBitmap src4(4, 1, pf24bit);
  const TColor cols[] = {clRed, clLime, clBlue, clYellow};
  for (int x = 0; x < 4; ++x) src4.SetPixel(x, 0, cols[x]);
  TBitmap narrow = Filled(2, 1, clWhite);
  // Column x takes source x * 4 / 2, that is 0 and 2. Averaging neighbours would give mixed
  // colours instead of pure red and blue.
  narrow.Canvas().StretchDraw({0, 0, 2, 1}, src4);
  EXPECT_EQ(narrow.Pixel(0, 0), clRed);
  EXPECT_EQ(narrow.Pixel(1, 0), clBlue);
}

TEST(Canvas, CopyModesCombineSourceAndDestination) {
  struct Case {
    TCopyMode mode;
    TColor expect;
  } cases[] = {{cmSrcCopy, RGB(0x0F, 0xF0, 0x33)},
               {cmSrcInvert, RGB(0x0F ^ 0x55, 0xF0 ^ 0x55, 0x33 ^ 0x55)},
               {cmSrcAnd, RGB(0x0F & 0x55, 0xF0 & 0x55, 0x33 & 0x55)},
               {cmSrcPaint, RGB(0x0F | 0x55, 0xF0 | 0x55, 0x33 | 0x55)}};
  const TBitmap src = Filled(2, 2, RGB(0x0F, 0xF0, 0x33));
  for (const Case& c : cases) {
    TBitmap dst = Filled(2, 2, RGB(0x55, 0x55, 0x55));
    dst.Canvas().CopyMode = c.mode;
    // CopyRect is given a canvas, which a const bitmap does not hand out here, hence the cast; src
    // serves only as the source and is reused for each mode.
    dst.Canvas().CopyRect({0, 0, 2, 2}, const_cast<TBitmap&>(src).Canvas(), {0, 0, 2, 2});
    EXPECT_EQ(dst.Pixel(1, 1), c.expect) << std::hex << c.mode;
  }
}

TEST(Canvas, XorOfWhiteAndBlackBackedPaintingsFindsUntouchedPixels) {
  // Drawing the same thing on white and on black, then XOR: painted pixels black, untouched white.
  TBitmap onWhite = Filled(3, 1, clWhite), onBlack = Filled(3, 1, clBlack);
  for (TBitmap* b : {&onWhite, &onBlack}) b->SetPixel(1, 0, clRed);
  onWhite.Canvas().CopyMode = cmSrcInvert;
  onWhite.Canvas().CopyRect({0, 0, 3, 1}, onBlack.Canvas(), {0, 0, 3, 1});
  EXPECT_EQ(onWhite.Pixel(0, 0), clWhite);
  EXPECT_EQ(onWhite.Pixel(1, 0), clBlack);
}

TEST(Canvas, MaskBitsKeepTheDestination) {
  const TBitmap src = Filled(3, 1, clRed);
  TBitmap mask(3, 1, pf1bit);
  mask.ScanLine(0)[0] = 0b01000000;  // keep the destination at x = 1
  TBitmap dst = Filled(6, 2, clWhite);
  // The mask is laid out like the source and stretched with it: destination column x looks at mask
  // column x / 2, so the one set bit protects columns 2 and 3.
  dst.Canvas().StretchBlt({0, 0, 6, 2}, src, {0, 0, 3, 1}, cmSrcCopy, &mask);
  const TColor expect[] = {clRed, clRed, clWhite, clWhite, clRed, clRed};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.Pixel(x, 1), expect[x]) << x;
}

TEST(Canvas, TransparentBitmapsLeaveTheirTransparentColour) {
  TBitmap src = Filled(2, 2, clLime);
  src.SetPixel(1, 0, clRed);
  src.SetTransparent(true);  // automatic colour: bottom-left, lime
  TBitmap dst = Filled(2, 2, clBlue);
  dst.Canvas().Draw(0, 0, src);
  EXPECT_EQ(dst.Pixel(1, 0), clRed);
  EXPECT_EQ(dst.Pixel(0, 0), clBlue);
}

TEST(Canvas, DrawingOnPaletteBitmapsTakesTheNearestEntry) {
  TBitmap dst = Filled(2, 1, clWhite, pf8bit);
  TBitmap src = Filled(1, 1, RGB(250, 2, 3));
  dst.Canvas().Draw(1, 0, src);
  // An 8-bit pixel holds a palette index, so RGB(250, 2, 3) cannot be stored as such and pure red
  // is the closest entry.
  EXPECT_EQ(dst.Pixel(1, 0), clRed);
  EXPECT_EQ(dst.Pixel(0, 0), clWhite);
}

TEST(Canvas, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  TBitmap b = Filled(5, 5, clWhite);
  b.Canvas().Pen.Color = clBlack;
  b.Canvas().Brush.Color = clRed;
  // Columns and rows 0 to 3 are covered: the outline lies on 0 and 3, the fill on 1 and 2, and (4,
  // 4) is untouched.
  b.Canvas().Rectangle(0, 0, 4, 4);
  EXPECT_EQ(b.Pixel(0, 0), clBlack);
  EXPECT_EQ(b.Pixel(3, 2), clBlack);
  EXPECT_EQ(b.Pixel(2, 2), clRed);
  EXPECT_EQ(b.Pixel(4, 4), clWhite);
}
