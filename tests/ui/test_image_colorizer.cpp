/*
 * Checks the view that keeps a source picture and displays an adjusted copy of it. A picture set
 * through PictureOriginal is turned into a 24-bit bitmap, and Picture holds what is rendered from
 * that with the current brightness, contrast and saturation. The tests compare the two bitmaps
 * pixel by pixel, to show that adjustments reach the display and leave the source alone. The last
 * ones check where the picture is painted and how the two zooms are tied.
 */
#include "ui/ImageColorizer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "batch/SourcePicture.h"
#include "platform/Bitmap.h"
#include "platform/JPEGImage.h"
#include "readers/PngObject.h"
#include "ui/StubGraphics.h"

namespace colvarin {
namespace {

TBitmap Filled(int W, int H, TPixelFormat Format, TColor Color) {
  TBitmap bitmap(W, H, Format);
  // FillRect paints with the current brush, so the colour has to be set first.
  bitmap.Canvas().Brush.Color = Color;
  bitmap.Canvas().FillRect(TRect{0, 0, W, H});
  return bitmap;
}

template <class T>
std::unique_ptr<TGraphic> Loaded(const std::string& Name) {
  // Built as the concrete class, so that its own LoadFromFile reads the format; callers see only
  // the base class.
  auto picture = std::make_unique<T>();
  std::string path(COLVARIN_FIXTURES);
  path.append("/formats/").append(Name);
  picture->LoadFromFile(path);
  return picture;
}

// The bitmap still belongs to the picture, so fetch it again after anything that may render or
// replace it.
const TBitmap& BitmapOf(const TPicture& Picture) {
  const auto* bitmap = dynamic_cast<const TBitmap*>(Picture.Graphic());
  EXPECT_NE(bitmap, nullptr);
  return *bitmap;
}

// Each test gets a new View, so no adjustment or zoom carries over. The 321 x 321 size is what the
// painting test's coordinates are worked out from.
class ImageColorizerTest : public testing::Test {
protected:
  ImageColorizerTest() {
    View.resize(321, 321);
    View.SetCenter(true);
    View.SetProportional(true);
  }
  TImageColorizer View;
};

TEST_F(ImageColorizerTest, BitmapSourceBecomes24BitAndShowsUnchangedAtZero) {
  TBitmap source = Filled(4, 3, pf8bit, RGB(255, 0, 0));
  source.SetPixel(1, 1, RGB(0, 0, 255));
  View.PictureOriginal().SetGraphic(&source);

  const TBitmap& original = BitmapOf(View.PictureOriginal());
  EXPECT_EQ(original.PixelFormat(), pf24bit);
  const TBitmap& shown = BitmapOf(View.Picture());
  EXPECT_EQ(shown.PixelFormat(), pf24bit);
  ASSERT_EQ(shown.Width(), 4);
  ASSERT_EQ(shown.Height(), 3);
  // Twelve bytes make a full row: four pixels of three bytes.
  for (int y = 0; y < 3; ++y)
    EXPECT_TRUE(std::equal(original.ScanLine(y), original.ScanLine(y) + 12, shown.ScanLine(y))) << "row " << y;
  EXPECT_EQ(shown.Pixel(1, 1), RGB(0, 0, 255));
}

TEST_F(ImageColorizerTest, OtherPictureClassesAreDrawnOnWhite) {
  test::THalfGraphic half(10, 4, RGB(200, 0, 0));
  View.PictureOriginal().SetGraphic(&half);

  const TBitmap& original = BitmapOf(View.PictureOriginal());
  EXPECT_EQ(original.PixelFormat(), pf24bit);
  EXPECT_EQ(original.Width(), 10);
  EXPECT_EQ(original.Height(), 4);
  // The first pixel lies in the painted part and the last one in the transparent part, so both
  // ways of filling the source are covered.
  EXPECT_EQ(original.Pixel(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(original.Pixel(9, 3), clWhite) << "the transparent half comes out white";
  EXPECT_EQ(BitmapOf(View.Picture()).Pixel(9, 3), clWhite);
}

// A JPEG or an opaque PNG hands its rows to the source bitmap: the source is what
// drawing the picture on white gives, the displayed picture is a copy of its own,
// and the source carries the view's transparency as a copy of the display would.
TEST_F(ImageColorizerTest, PicturesThatHandTheirRowsOverGiveTheDrawnSource) {
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TGraphic>()> Load;
  } cases[] = {
      {"jpeg", [] { return Loaded<TJPEGImage>("sample.jpg"); }},
      {"png", [] { return Loaded<TPNGObject>("sample.png"); }},
  };
  for (const TCase& c : cases)
    for (bool transparent : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (transparent ? ", transparent view" : ""));
      // A view of its own for each round, with transparency set before the picture arrives, so
      // that the new bitmaps have to pick it up.
      TImageColorizer view;
      view.SetTransparent(transparent);
      const std::unique_ptr<TGraphic> picture = c.Load();
      // The expected pixels are drawn separately, before the view gets the picture.
      const std::unique_ptr<TBitmap> drawn = SourceBitmapOf(*picture);
      view.PictureOriginal().SetGraphic(picture.get());

      const TBitmap& original = BitmapOf(view.PictureOriginal());
      const TBitmap& shown = BitmapOf(view.Picture());
      ASSERT_EQ(original.PixelFormat(), pf24bit);
      ASSERT_EQ(original.Width(), drawn->Width());
      ASSERT_EQ(original.Height(), drawn->Height());
      EXPECT_TRUE(std::ranges::equal(original.Bits(), drawn->Bits()));
      EXPECT_TRUE(std::ranges::equal(shown.Bits(), drawn->Bits()));
      // Equal pixels alone would not show two bitmaps; different addresses prove that the display
      // does not share the source's buffer.
      EXPECT_NE(shown.Bits().data(), original.Bits().data());
      EXPECT_EQ(shown.Transparent(), transparent);
      EXPECT_EQ(original.Transparent(), transparent);

      // Adjusting the display leaves the source as it was.
      view.SetPicBrightness(80);
      EXPECT_TRUE(std::ranges::equal(BitmapOf(view.PictureOriginal()).Bits(), drawn->Bits()));
      EXPECT_FALSE(std::ranges::equal(BitmapOf(view.Picture()).Bits(), drawn->Bits()));
    }
}

TEST_F(ImageColorizerTest, AdjustmentsRenderAndSurviveANewSource) {
  TBitmap source = Filled(2, 2, pf24bit, RGB(10, 200, 250));
  View.PictureOriginal().SetGraphic(&source);
  View.SetPicBrightness(40);
  // Brightness adds 40 to each channel and stops at 255: 10 gives 50, 200 gives 240, and 250 would
  // give 290 but is held at 255.
  EXPECT_EQ(BitmapOf(View.Picture()).Pixel(0, 0), RGB(50, 240, 255));
  EXPECT_EQ(BitmapOf(View.PictureOriginal()).Pixel(0, 0), RGB(10, 200, 250)) << "the source is kept";

  // Clearing the source empties the display as well, but the brightness belongs to the view and
  // stays. The next picture therefore shows 100 + 40 = 140 without another setter call.
  View.PictureOriginal().SetGraphic(static_cast<const TGraphic*>(nullptr));
  EXPECT_TRUE(View.Picture().Empty());
  EXPECT_EQ(View.PicBrightness(), 40);

  TBitmap next = Filled(3, 1, pf24bit, RGB(100, 100, 100));
  View.PictureOriginal().SetGraphic(&next);
  EXPECT_EQ(BitmapOf(View.Picture()).Pixel(2, 0), RGB(140, 140, 140)) << "new picture brightened at once";
}

TEST_F(ImageColorizerTest, EverySetterRendersAgainEvenWithTheSameValue) {
  TBitmap source = Filled(2, 2, pf24bit, RGB(10, 200, 250));
  View.PictureOriginal().SetGraphic(&source);
  const struct {
    const char* What;
    std::function<void(TImageColorizer&)> Set;
    TColor Expected;
  } cases[] = {
      {"brightness", [](TImageColorizer& v) { v.SetPicBrightness(40); }, RGB(50, 240, 255)},
      {"contrast", [](TImageColorizer& v) { v.SetPicContrast(0); }, RGB(50, 240, 255)},
      {"saturation", [](TImageColorizer& v) { v.SetPicSaturation(0); }, RGB(50, 240, 255)},
  };
  // Set before the loop, so the first case really repeats the value in force. The expected colour
  // is the same in all three cases, which leaves the stale pixel as the only sign of a missed
  // rendering.
  View.SetPicBrightness(40);
  for (const auto& c : cases) {
    // The cast allows a write behind the view's back: no setter is told of the changed pixel, so
    // only rendering from the source again can remove it.
    auto& shown = const_cast<TBitmap&>(BitmapOf(View.Picture()));
    shown.SetPixel(1, 1, RGB(1, 2, 3));  // stale pixels the next rendering must replace
    c.Set(View);
    EXPECT_EQ(BitmapOf(View.Picture()).Pixel(1, 1), c.Expected) << c.What;
  }
}

TEST_F(ImageColorizerTest, SettersKeepTheEngineClamps) {
  View.SetPicBrightness(300);
  EXPECT_EQ(View.PicBrightness(), 255);
  View.SetPicContrast(300);
  // Contrast keeps 300 as given, while brightness is cut to 255 and saturation to -255.
  EXPECT_EQ(View.PicContrast(), 300);
  View.SetPicSaturation(-400);
  EXPECT_EQ(View.PicSaturation(), -255);
}

TEST_F(ImageColorizerTest, PaintsThePictureAtItsPlace) {
  TBitmap source = Filled(200, 100, pf24bit, RGB(0, 128, 255));
  View.PictureOriginal().SetGraphic(&source);
  const QImage shown = View.Rendered();
  ASSERT_EQ(shown.size(), QSize(321, 321));
  // A 200 x 100 picture centred in 321 x 321 starts at (321 - 200) / 2 = 60 and (321 - 100) / 2 =
  // 110, so it covers x 60 to 259 and y 110 to 209. The first two points are its opposite corners,
  // the other three lie one pixel outside.
  EXPECT_EQ(shown.pixelColor(60, 110), QColor(0, 128, 255));
  EXPECT_EQ(shown.pixelColor(259, 209), QColor(0, 128, 255));
  EXPECT_NE(shown.pixelColor(59, 110), QColor(0, 128, 255));
  EXPECT_NE(shown.pixelColor(260, 209), QColor(0, 128, 255));
  EXPECT_NE(shown.pixelColor(60, 210), QColor(0, 128, 255));
}

TEST_F(ImageColorizerTest, ZoomEvenCopiesTheOtherZoom) {
  View.SetZoomX(150);
  // Even zoom is on from the start, so setting one zoom sets the other too.
  EXPECT_EQ(View.ZoomY(), 150);
  View.SetZoomEven(false);
  View.SetZoomY(80);
  EXPECT_EQ(View.ZoomX(), 150);
  // Switching it on again copies X over Y: 80 becomes 150, and X is not touched.
  View.SetZoomEven(true);
  EXPECT_EQ(View.ZoomY(), 150);
}

}  // namespace
}  // namespace colvarin
