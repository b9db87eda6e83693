// The adjustment view skips the rendering while it shows the source and every
// adjustment is neutral; any way back to neutral shows the source again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "platform/Bitmap.h"
#include "ui/ImageColorizer.h"

namespace colvarin {
namespace {

// The seed is fixed, so a given size yields the same picture on every run. Noise makes even a
// slight adjustment likely to change some byte.
TBitmap Noise(int W, int H) {
  TBitmap b(W, H, pf24bit);
  std::mt19937 rng(4);
  for (int y = 0; y < H; ++y)
    for (int i = 0; i < W * 3; ++i) b.ScanLine(y)[i] = static_cast<uint8_t>(rng());
  return b;
}

// Compares three bytes a pixel, so both bitmaps must be 24-bit. Sizes are checked first to keep
// the rows comparable, and padding at the end of a row is left out.
bool SamePixels(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int y = 0; y < A.Height(); ++y)
    if (!std::equal(A.ScanLine(y), A.ScanLine(y) + A.Width() * 3, B.ScanLine(y))) return false;
  return true;
}

// The view must be holding a TBitmap. The reference points into the view, so fetch it again after
// each change.
const TBitmap& Shown(TImageColorizer& View) { return *dynamic_cast<const TBitmap*>(View.Picture().Graphic()); }

// The last case stays adjusted on purpose: without it, a view that ignored its settings would
// pass.
TEST(ColorizerNeutral, EveryWayBackToNeutralShowsTheSource) {
  struct Case {
    const char* Name;
    std::function<void(TImageColorizer&)> Steps;
    bool ShowsSource;
  } cases[] = {
      {"sliders reset after loading", [](TImageColorizer& V) { V.SetPicBrightness(0); V.SetPicContrast(0); }, true},
      {"brightness there and back", [](TImageColorizer& V) { V.SetPicBrightness(90); V.SetPicBrightness(0); }, true},
      {"two settings back in turn",
       [](TImageColorizer& V) { V.SetPicContrast(-40); V.SetPicSaturation(70); V.SetPicContrast(0); V.SetPicSaturation(0); }, true},
      {"noise there and back", [](TImageColorizer& V) { V.SetPicMonoNoise(30); V.SetPicMonoNoise(0); }, true},
      {"blur there and back", [](TImageColorizer& V) { V.SetPicGaussianBlur(3); V.SetPicGaussianBlur(0); }, true},
      {"still adjusted", [](TImageColorizer& V) { V.SetPicBrightness(90); V.SetPicContrast(0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TImageColorizer view;
    TBitmap source = Noise(37, 23);
    view.PictureOriginal().SetGraphic(&source);
    // If the source is not shown before any step, the comparison after the steps means nothing, so
    // the test stops here.
    ASSERT_TRUE(SamePixels(Shown(view), source));
    c.Steps(view);
    EXPECT_EQ(SamePixels(Shown(view), source), c.ShowsSource);
  }
}

TEST(ColorizerNeutral, ANewSourceIsShownAtNeutral) {
  TImageColorizer view;
  // Both have 200 pixels but different shapes, so a leftover of the first picture fails on size
  // alone.
  TBitmap first = Noise(20, 10), second = Noise(10, 20);
  view.PictureOriginal().SetGraphic(&first);
  view.SetPicSaturation(-100);
  view.SetPicSaturation(0);
  view.PictureOriginal().SetGraphic(&second);
  // Sets a value that is already neutral, which must not bring back anything rendered from the
  // first source.
  view.SetPicBrightness(0);
  EXPECT_TRUE(SamePixels(Shown(view), second));
}

}  // namespace
}  // namespace colvarin
