// A source read on a worker, with its displayed copy, given to the adjustment view:
// the view shows what assigning that source would show, without copying it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "ui/ImageColorizer.h"

namespace colvarin {
namespace {

// Red follows x (0 to 225) and green follows y (0 to 210), so each pixel has its own colour and a
// shifted or flipped copy fails the comparison.
std::unique_ptr<TBitmap> Gradient() {
  auto bitmap = std::make_unique<TBitmap>(16, 8, pf24bit);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) bitmap->SetPixel(x, y, RGB(uint8_t(x * 15), uint8_t(y * 30), 90));
  return bitmap;
}

TEST(ColorizerTakeSourceTest, ShowsWhatAssigningTheSourceShowsWithTheAdjustmentsInForce) {
  // The brightness is set before the source arrives and shown is a plain copy of it, so at 60 the
  // view has to apply the adjustment itself to match the assigned one.
  for (const int brightness : {0, 60}) {
    SCOPED_TRACE(brightness);
    TImageColorizer assigned, taken;
    assigned.SetPicBrightness(brightness);
    taken.SetPicBrightness(brightness);
    assigned.PictureOriginal().SetGraphic(Gradient());

    std::unique_ptr<TBitmap> source = Gradient();
    auto shown = std::make_unique<TBitmap>();
    shown->Assign(source.get());
    // Noted before the move, which leaves source null. Only the address tells a kept bitmap from
    // an equal copy.
    const TBitmap* given = source.get();
    taken.TakeSource(std::move(source), std::move(shown));

    EXPECT_EQ(taken.PictureOriginal().Graphic(), given) << "the source is kept, not copied";
    const auto* a = dynamic_cast<const TBitmap*>(assigned.Picture().Graphic());
    const auto* t = dynamic_cast<const TBitmap*>(taken.Picture().Graphic());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(t, nullptr);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(t->Pixel(x, y), a->Pixel(x, y)) << x << ", " << y;
    // Later adjustments work from the source taken.
    taken.SetPicBrightness(-30);
    assigned.SetPicBrightness(-30);
    // Both graphics are fetched anew, because an adjustment may replace the object that a and t
    // point to.
    EXPECT_EQ(dynamic_cast<const TBitmap*>(taken.Picture().Graphic())->Pixel(5, 5),
              dynamic_cast<const TBitmap*>(assigned.Picture().Graphic())->Pixel(5, 5));
  }
}

TEST(ColorizerTakeSourceTest, AnEmptySourceEmptiesThePane) {
  TImageColorizer view;
  // Filled first, so that the empty pane can only come from TakeSource.
  view.PictureOriginal().SetGraphic(Gradient());
  view.TakeSource(std::make_unique<TBitmap>(), std::make_unique<TBitmap>());
  EXPECT_TRUE(view.PictureOriginal().Empty());
  EXPECT_TRUE(view.Picture().Empty());
}

}  // namespace
}  // namespace colvarin
