/*
 * Checks the conversions between TBitmap and QImage in both directions. BitmapAsImage has to lend
 * the rows of 24 and 32-bit bitmaps without copying and convert 8-bit ones; ImageToBitmap picks
 * its format by whether the image has alpha.
 */
#include "ui/BitmapImage.h"

#include <gtest/gtest.h>

namespace colvarin {
namespace {

TEST(BitmapImageTest, WideFormatsShareTheirRows) {
  for (TPixelFormat format : {pf24bit, pf32bit}) {
    TBitmap bitmap(3, 2, format);
    bitmap.SetPixel(2, 1, RGB(10, 20, 30));
    const QImage image = BitmapAsImage(bitmap);
    // Equal addresses prove the sharing, so the bitmap must outlive the image.
    EXPECT_EQ(image.constBits(), bitmap.ScanLine(0)) << "no copy for format " << BitsPerPixel(format);
    EXPECT_EQ(image.pixelColor(2, 1), QColor(10, 20, 30));
    // This pixel was not set: a new bitmap starts out white.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 255, 255));
  }
}

TEST(BitmapImageTest, IndexedFormatsAreConverted) {
  TBitmap bitmap(5, 3, pf8bit);
  bitmap.SetPixel(4, 2, RGB(255, 0, 0));
  const QImage image = BitmapAsImage(bitmap);
  EXPECT_NE(image.constBits(), bitmap.ScanLine(0));
  EXPECT_EQ(image.size(), QSize(5, 3));
  EXPECT_EQ(image.pixelColor(4, 2), QColor(255, 0, 0));
}

TEST(BitmapImageTest, ImageToBitmapKeepsPixelsAndAlpha) {
  QImage opaque(4, 2, QImage::Format_RGB32);
  opaque.fill(QColor(1, 2, 3));
  opaque.setPixelColor(3, 1, QColor(200, 100, 50));
  TBitmap bitmap = ImageToBitmap(opaque);
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
  EXPECT_EQ(bitmap.Pixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(bitmap.Pixel(3, 1), RGB(200, 100, 50));

  QImage translucent(1, 1, QImage::Format_ARGB32);
  translucent.setPixelColor(0, 0, QColor(9, 8, 7, 100));
  TBitmap withAlpha = ImageToBitmap(translucent);
  EXPECT_EQ(withAlpha.PixelFormat(), pf32bit);
  // Byte 3 of a 32-bit pixel is its alpha, after blue, green and red.
  EXPECT_EQ(withAlpha.ScanLine(0)[3], 100);
  EXPECT_EQ(withAlpha.Pixel(0, 0), RGB(9, 8, 7));

  EXPECT_TRUE(ImageToBitmap(QImage()).Empty());
}

}  // namespace
}  // namespace colvarin
