/*
 * Checks TBitmap through both of its views: raw rows from ScanLine, where padding, bit order and
 * palette indexes show, and colours from Pixel, which reads any format. Most tests build a small
 * picture, change its format or size, and compare the two views with values worked out by hand.
 * The others cover transparency masks, change notification, assignment, and sizes that are empty
 * or too large.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"

using namespace colvarin;

namespace {

const TPixelFormat kAllFormats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice};

// A picture of a few distinct colours that every format can hold exactly:
// black, white and the primaries are in every fixed palette and survive 5-bit channels.
TBitmap Primaries(int w, int h) {
  TBitmap b(w, h, pf24bit);
  const TColor colors[] = {clBlack, clWhite, clRed, clLime, clBlue, clYellow, clFuchsia, clAqua};
  // Each row starts three colours further on, so neighbours differ both across and down and a
  // shifted row or column shows up.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, colors[(x + 3 * y) % 8]);
  return b;
}

}  // namespace

TEST(Bitmap, RowsArePaddedTo32BitsAndCountedFromTheTop) {
  // Row sizes are width x bits rounded up to whole 32-bit words: 33 one-bit pixels need two words,
  // 8 bytes, and five 24-bit pixels take 15 bytes, padded to 16.
  struct Case {
    TPixelFormat format;
    int width;
    int64_t rowBytes;
  } cases[] = {{pf1bit, 10, 4}, {pf1bit, 33, 8}, {pf4bit, 3, 4}, {pf8bit, 3, 4}, {pf8bit, 5, 8},
               {pf15bit, 3, 8}, {pf16bit, 2, 4}, {pf24bit, 3, 12}, {pf24bit, 5, 16}, {pf32bit, 3, 12},
               {pfDevice, 1, 4}};
  for (const Case& c : cases) {
    TBitmap b(c.width, 2, c.format);
    EXPECT_EQ(b.RowBytes(), c.rowBytes) << BitsPerPixel(c.format) << " bits, width " << c.width;
    EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), c.rowBytes);
  }
  TBitmap b(2, 2, pf24bit);
  b.SetPixel(0, 0, RGB(1, 2, 3));
  EXPECT_EQ(b.ScanLine(0)[0], 3);  // blue, green, red
  EXPECT_EQ(b.ScanLine(0)[2], 1);
}

TEST(Bitmap, ScanLineOutsideThePictureRaises) {
  TBitmap b(4, 3, pf8bit);
  for (int y : {-1, 3}) {
    try {
      b.ScanLine(y);
      FAIL();
    } catch (const EInvalidGraphicOperation& e) {
      EXPECT_EQ(e.Message(), "Indice ligne hors limites");
    }
  }
}

TEST(Bitmap, NewPixelsAreWhiteAndResizingKeepsTheOverlap) {
  for (TPixelFormat f : kAllFormats) {
    TBitmap b;
    b.SetPixelFormat(f);
    b.SetWidth(3);
    b.SetHeight(2);
    EXPECT_EQ(b.Pixel(2, 1), clWhite) << BitsPerPixel(f);
    b.SetPixel(1, 1, clBlack);
    b.SetSize(5, 4);
    EXPECT_EQ(b.Pixel(1, 1), clBlack) << BitsPerPixel(f);
    EXPECT_EQ(b.Pixel(4, 3), clWhite) << BitsPerPixel(f);
    // Column 3 is new, but in the narrow formats it lies in the padding of the old 3-pixel row, so
    // widening must whiten those bits too.
    EXPECT_EQ(b.Pixel(3, 1), clWhite) << BitsPerPixel(f);
  }
}

TEST(Bitmap, EveryFormatConvertsToEveryOtherKeepingExactColours) {
  const TBitmap source = Primaries(13, 5);
  for (TPixelFormat from : kAllFormats) {
    for (TPixelFormat to : kAllFormats) {
      if (from == pf1bit || to == pf1bit) continue;  // two colours only; below
      TBitmap b;
      // A fresh copy for each pair keeps one conversion's result from feeding the next.
      b.Assign(&source);
      b.SetPixelFormat(from);
      b.SetPixelFormat(to);
      ASSERT_EQ(b.PixelFormat(), to);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
          ASSERT_EQ(b.Pixel(x, y), source.Pixel(x, y)) << BitsPerPixel(from) << "->" << BitsPerPixel(to) << " at " << x << "," << y;
    }
  }
}

TEST(Bitmap, ConversionToOneBitIsBlackAndWhiteByNearness) {
  TBitmap b(4, 1, pf24bit);
  b.SetPixel(0, 0, RGB(0, 0, 0));
  b.SetPixel(1, 0, RGB(100, 100, 100));
  b.SetPixel(2, 0, RGB(128, 128, 128));
  b.SetPixel(3, 0, RGB(255, 255, 255));
  b.SetPixelFormat(pf1bit);
  EXPECT_TRUE(b.Monochrome());
  // The leftmost pixel is the highest bit. Grey 100 is nearer to black, while 128 is 127 away from
  // white and 128 from black, so it turns white.
  EXPECT_EQ(b.ScanLine(0)[0] >> 4, 0b0011);
}

TEST(Bitmap, MasksConvertedTo8BitsKeepBlackAtIndexZero) {
  TBitmap mask(9, 1, pf24bit);
  mask.Canvas().Brush.Color = clBlack;
  mask.Canvas().FillRect({0, 0, 9, 1});
  mask.SetPixel(3, 0, clWhite);
  // Almost black is not black: matching this pixel to index 0 would drop it from a mask that tests
  // for nonzero bytes.
  mask.SetPixel(8, 0, RGB(1, 2, 3));
  mask.SetPixelFormat(pf8bit);
  for (int x = 0; x < 9; ++x) {
    if (x == 3 || x == 8)
      EXPECT_NE(mask.ScanLine(0)[x], 0) << x;
    else
      EXPECT_EQ(mask.ScanLine(0)[x], 0) << x;
  }
}

TEST(Bitmap, IndexedWideningKeepsPaletteAndIndexes) {
  TBitmap b(3, 1, pf4bit);
  const TPalette pal({{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}});
  b.SetPalette(&pal);
  // The high half of a byte is the left pixel, so 0x21 holds index 2 and then index 1.
  b.ScanLine(0)[0] = 0x21;
  b.ScanLine(0)[1] = 0x00;
  b.SetPixelFormat(pf8bit);
  EXPECT_EQ(b.GetPalette()->Count(), 3);
  EXPECT_EQ(b.ScanLine(0)[0], 2);
  EXPECT_EQ(b.ScanLine(0)[1], 1);
  EXPECT_EQ(b.ScanLine(0)[2], 0);
  EXPECT_EQ(b.Pixel(0, 0), RGB(70, 80, 90));
}

TEST(Bitmap, FifteenAndSixteenBitChannelsExpandToFullRange) {
  for (TPixelFormat f : {pf15bit, pf16bit}) {
    TBitmap b(2, 1, pf24bit);
    b.SetPixel(0, 0, RGB(255, 255, 255));
    b.SetPixel(1, 0, RGB(0x84, 0x84, 0x84));
    b.SetPixelFormat(f);
    b.SetPixelFormat(pf24bit);
    EXPECT_EQ(b.Pixel(0, 0), RGB(255, 255, 255));
    // 0x84 is 132. Five bits keep 16, which expands by repeating its top bits to 128 + 4 = 132.
    // Only red is compared, because the six-bit green of pf16bit would give 134.
    EXPECT_EQ(GetRValue(b.Pixel(1, 0)), 0x84);
  }
}

TEST(Bitmap, TransparentColourAndMask) {
  TBitmap b(3, 2, pf24bit);
  b.Canvas().Brush.Color = clRed;
  b.Canvas().FillRect({0, 0, 3, 2});
  b.SetPixel(0, 1, clBlue);  // bottom-left: the automatic transparent colour
  b.SetPixel(2, 0, clBlue);
  EXPECT_EQ(b.TransparentColor(), clBlue);
  auto mask = b.CreateMask();
  ASSERT_EQ(mask->PixelFormat(), pf1bit);
  EXPECT_EQ(mask->Pixel(0, 1), clWhite);
  EXPECT_EQ(mask->Pixel(2, 0), clWhite);
  EXPECT_EQ(mask->Pixel(1, 0), clBlack);
  // Setting a colour explicitly also switches the mode to tmFixed, so the bottom-left pixel no
  // longer decides, and the mask now marks red as white.
  b.SetTransparentColor(clRed);
  EXPECT_EQ(b.TransparentMode(), tmFixed);
  EXPECT_EQ(b.CreateMask()->Pixel(1, 0), clWhite);
}

TEST(Bitmap, HugeSizesRaiseOutOfMemoryInsteadOfAllocating) {
  TBitmap b(1, 1, pf32bit);
  // The size would be 10,000,000,000 pixels of 4 bytes, a product that does not fit in 32 bits.
  EXPECT_THROW(b.SetSize(100000, 100000), EOutOfMemory);
  EXPECT_EQ(b.Width(), 1);  // the old picture stays
}

TEST(Bitmap, ChangeNotificationOnEdits) {
  TBitmap b(2, 2, pf24bit);
  int changes = 0;
  b.OnChange = [&](TObject*) { ++changes; };
  b.SetPixelFormat(pf8bit);
  b.SetSize(3, 3);
  b.Canvas().FillRect({0, 0, 1, 1});
  // One notification for each edit, including the drawing through the canvas.
  EXPECT_EQ(changes, 3);
  b.SetPixelFormat(pf8bit);  // no change, no notification
  EXPECT_EQ(changes, 3);
}

TEST(Bitmap, AssignCopiesAndRefusesUnknownSources) {
  TBitmap a(4, 4, pf8bit);
  a.SetPixel(1, 1, clRed);
  TBitmap b;
  b.Assign(&a);
  // Editing the source after the assignment shows that b does not follow its changes.
  a.SetPixel(1, 1, clBlue);
  EXPECT_EQ(b.Pixel(1, 1), clRed);
  EXPECT_EQ(b.PixelFormat(), pf8bit);
  TCanvas canvas(a);
  try {
    b.Assign(&canvas);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Impossible d'affecter TCanvas à TBitmap");
  }
}

TEST(Bitmap, PicturesWithoutWidthOrHeightResizeAndConvert) {
  // Readers meet such sizes in damaged files; nothing may touch pixels that are not there.
  TBitmap b(0, 5, pf8bit);
  b.SetSize(0, 7);
  b.SetPixelFormat(pf24bit);
  EXPECT_TRUE(b.Empty());
  TBitmap c(5, 0, pf24bit);
  c.SetSize(0, 3);
  c.SetPixelFormat(pf1bit);
  // Growing from a picture without pixels leaves no overlap to copy, so every pixel must come out
  // white.
  c.SetSize(4, 3);
  EXPECT_EQ(c.Pixel(3, 2), clWhite);
}
