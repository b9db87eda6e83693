// A rendering with every adjustment neutral copies the source instead of running the
// stages: that holds only while the stages give every colour back unchanged, and
// only while any single non-neutral setting makes the adjuster not neutral.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "adjust/AdjustPictures.h"
#include "adjust/ColorAdjuster.h"
#include "adjust/PixelStages.h"

namespace colvarin::test {
namespace {

TEST(NeutralPass, NeutralStagesGiveEveryColourBack) {
  const TPixelStages stages(TToneSettings{});
  // One row holds each blue and green pair once, and the outer loop supplies red, so 256 rows
  // cover all 16,777,216 colours.
  std::vector<uint8_t> in(65536 * 3), out(in.size());
  for (int high = 0; high < 256; ++high) {
    for (int i = 0; i < 65536; ++i) {
      // The cast keeps the low byte: i = 258 gives blue 2 and green 1.
      in[3 * i] = static_cast<uint8_t>(i);
      in[3 * i + 1] = static_cast<uint8_t>(i >> 8);
      in[3 * i + 2] = static_cast<uint8_t>(high);
    }
    // The null argument stands for a row without noise.
    stages.RenderRow(in.data(), nullptr, out.data(), 65536);
    // Ends the test at the first red value that fails, since each comparison covers 196,608 bytes.
    ASSERT_EQ(in, out) << "red " << high;
  }
}

TEST(NeutralPass, AnyAdjustmentIsNotNeutral) {
  // Most entries use the smallest step from neutral. Posterize and mosaic use 2, because rounding
  // to multiples of 1 or using blocks of one pixel would leave a picture as it is. A new
  // adjustment needs an entry here, or the copying shortcut could skip it unnoticed.
  struct Case {
    const char* Name;
    std::function<void(TColorAdjuster&)> Set;
  } cases[] = {
      {"brightness", [](TColorAdjuster& A) { A.SetPicBrightness(-1); }},
      {"contrast", [](TColorAdjuster& A) { A.SetPicContrast(1); }},
      {"saturation", [](TColorAdjuster& A) { A.SetPicSaturation(-1); }},
      {"lightness", [](TColorAdjuster& A) { A.SetPicLightness(1); }},
      {"darkness", [](TColorAdjuster& A) { A.SetPicDarkness(1); }},
      {"grey scale", [](TColorAdjuster& A) { A.SetPicGrayScale(true); }},
      {"split light", [](TColorAdjuster& A) { A.SetPicSplitlight(1); }},
      {"invert", [](TColorAdjuster& A) { A.SetPicInvert(true); }},
      {"posterize", [](TColorAdjuster& A) { A.SetPicPosterize(2); }},
      {"solarize", [](TColorAdjuster& A) { A.SetPicSolorize(1); }},
      {"colour noise", [](TColorAdjuster& A) { A.SetPicColorNoise(1); }},
      {"mono noise", [](TColorAdjuster& A) { A.SetPicMonoNoise(1); }},
      {"emboss", [](TColorAdjuster& A) { A.SetPicEmboss(true); }},
      {"mosaic", [](TColorAdjuster& A) { A.SetPicMosaic(2); }},
      {"split blur", [](TColorAdjuster& A) { A.SetPicSplitBlur(1); }},
      {"gaussian blur", [](TColorAdjuster& A) { A.SetPicGaussianBlur(1); }},
      {"anti-alias", [](TColorAdjuster& A) { A.SetPicAntiAlias(1); }},
      {"trace", [](TColorAdjuster& A) { A.SetPicTrace(1); }},
      {"tile", [](TColorAdjuster& A) { A.SetPicTile(2); }},
  };
  const std::unique_ptr<TBitmap> source = MakePicture(3, 2, {{10, 200, 30}, Grey(128), {255, 0, 9}, Grey(0), Grey(255), {77, 66, 55}});
  TColorAdjuster neutral;
  EXPECT_TRUE(neutral.Neutral());
  TBitmap copy;
  neutral.ApplyEffects(*source, copy);
  // Nine bytes are the three pixels of a row; anything after them is padding and is not compared.
  for (int y = 0; y < 2; ++y) EXPECT_TRUE(std::equal(copy.ScanLine(y), copy.ScanLine(y) + 9, source->ScanLine(y)));
  for (const Case& c : cases) {
    TColorAdjuster adjuster;
    // Large enough for the settings bounded by the source: two tiles across 64 pixels are 32 wide,
    // so the count of 2 is kept rather than reduced.
    adjuster.SetSourceSize(64, 64);
    c.Set(adjuster);
    EXPECT_FALSE(adjuster.Neutral()) << c.Name;
  }
}

}  // namespace
}  // namespace colvarin::test
