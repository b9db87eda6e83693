/*
 * Checks the path from a source picture to a GIF: the 24-bit working bitmap, transparency over
 * white, the two ways to hand a picture to MakeGIF, and the proposed file name. Expected values
 * come from drawing the same picture on a display-format bitmap, or from a second conversion of an
 * identical picture. Both rest on RandomPicture giving the same pixels for the same format.
 */
#include <gtest/gtest.h>

#include <random>

#include "batch/GIFConversion.h"
#include "batch/SourcePicture.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

using namespace colvarin;

namespace {
// The fixed seed makes two calls with one format return equal pictures. The noise is written while
// the bitmap is 24-bit, 23 * 3 = 69 bytes a row, and only then converted.
TBitmap RandomPicture(TPixelFormat Format) {
  TBitmap b(23, 17, pf24bit);
  std::mt19937 rng(5);
  for (int y = 0; y < 17; ++y)
    for (int i = 0; i < 23 * 3; ++i) b.ScanLine(y)[i] = static_cast<uint8_t>(rng());
  b.SetPixelFormat(Format);
  return b;
}

// The working bitmap as the steps make it: display format, drawn, then 24 bits.
TBitmap DrawnOnTheDisplay(TGraphic& Picture) {
  TBitmap b;
  b.SetWidth(Picture.Width());
  b.SetHeight(Picture.Height());
  b.Canvas().Draw(0, 0, Picture);
  // Converted after drawing, so the pixels pass through the display format first.
  b.SetPixelFormat(pf24bit);
  return b;
}
}  // namespace

TEST(GIFConversion, WorkingBitmapIsThePictureAsTheDisplayShowsIt) {
  for (TPixelFormat f : {pf24bit, pf8bit, pf15bit, pf32bit}) {
    TBitmap picture = RandomPicture(f);
    const std::unique_ptr<TBitmap> working = SourceBitmapOf(picture);
    const TBitmap expected = DrawnOnTheDisplay(picture);
    // Fatal, because the row comparison below reads three bytes per pixel.
    ASSERT_EQ(working->PixelFormat(), pf24bit);
    ASSERT_EQ(working->Width(), 23);
    for (int y = 0; y < 17; ++y)
      EXPECT_TRUE(std::equal(expected.ScanLine(y), expected.ScanLine(y) + 23 * 3, working->ScanLine(y))) << BitsPerPixel(f) << " row " << y;
  }
}

TEST(GIFConversion, TransparentPicturesAreDrawnOnWhite) {
  TBitmap picture = RandomPicture(pf24bit);
  // The key colour is taken from pixel (3, 3) itself, so that pixel is sure to be transparent and
  // must come out white.
  picture.SetTransparentColor(picture.Pixel(3, 3));
  picture.SetTransparent(true);
  const std::unique_ptr<TBitmap> working = SourceBitmapOf(picture);
  EXPECT_EQ(working->Pixel(3, 3), clWhite);
}

// The picture handed over gives the GIF the borrowed one gives, with either palette.
TEST(GIFConversion, APictureUsedUpGivesTheGIFOfThePictureLent) {
  struct TCase {
    TPixelFormat Format;
    bool Transparent;
  } cases[] = {{pf24bit, false}, {pf24bit, true}, {pf8bit, false}, {pf32bit, false}};
  for (const TCase& c : cases)
    for (bool best : {false, true}) {
      SCOPED_TRACE(std::to_string(BitsPerPixel(c.Format)) + (c.Transparent ? " bits, transparent" : " bits") +
                   (best ? ", best palette" : ""));
      TGIFConversion settings;
      settings.BestPalette = best;
      TBitmap lent = RandomPicture(c.Format);
      lent.SetTransparent(c.Transparent);
      // A separate bitmap, since MakeGIF takes ownership of this one while lent is only borrowed.
      auto given = std::make_unique<TBitmap>(RandomPicture(c.Format));
      given->SetTransparent(c.Transparent);
      const std::unique_ptr<TGIFImage> expected = MakeGIF(lent, settings);
      const std::unique_ptr<TGIFImage> gif = MakeGIF(std::move(given), settings);
      TMemoryStream a, b;
      expected->SaveToStream(a);
      gif->SaveToStream(b);
      // Compares the saved streams byte for byte, so palette, indices and extensions must all
      // agree.
      EXPECT_EQ(b.Data(), a.Data());
    }
}

// Only a dot in the last path component counts, and only the last one: "/p/a.b.jpg" keeps "a.b",
// while "/p.d/photo" has no ending to replace and gains ".gif".
TEST(GIFConversion, ProposedNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"/p/photo.jpg", "/p/photo.gif"}, {"/p/a.b.jpg", "/p/a.b.gif"}, {"/p.d/photo", "/p.d/photo.gif"},
               {"", ".gif"}, {"x.", "x.gif"}};
  for (const Case& c : cases) EXPECT_EQ(GIFFileNameFor(c.in), c.out) << c.in;
}
