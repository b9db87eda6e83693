// What a pane shows of a picture whose shape is extreme.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "ui/ImageAdapter.h"

namespace colvarin {
namespace {

// Pixels of the rendered pane that are not its background.
int PicturePixels(const QImage& Pane, const QColor& Background) {
  int count = 0;
  for (int y = 0; y < Pane.height(); ++y)
    for (int x = 0; x < Pane.width(); ++x) count += Pane.pixelColor(x, y) != Background;
  return count;
}

TEST(PictureViewTest, AVeryLongThinPictureShowsAsALineAcrossThePane) {
  struct Case {
    int W, H;
  } cases[] = {{65535, 10}, {70000, 10}, {10, 70000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
    TImageAdapter pane;
    pane.resize(321, 321);
    pane.SetCenter(true);
    pane.SetProportional(true);
    TBitmap strip(c.W, c.H, pf24bit);
    strip.Canvas().Brush.Color = RGB(0, 0, 200);
    strip.Canvas().FillRect(TRect{0, 0, c.W, c.H});
    pane.Picture().SetGraphic(&strip);
    const QImage shown = pane.Rendered();
    const QColor background = shown.pixelColor(0, 0);
    EXPECT_EQ(PicturePixels(shown, background), 321) << "one full row or column of the picture";
    EXPECT_EQ(shown.pixelColor(160, 160), QColor(0, 0, 200));
  }
}

}  // namespace
}  // namespace colvarin
