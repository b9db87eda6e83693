// The table-driven, multi-threaded rendering against a plain per-pixel reading of
// the formulas, on random pictures with random settings.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <random>

#include "adjust/AdjustPictures.h"
#include "adjust/ColorAdjuster.h"
#include "adjust/RowThreads.h"

namespace colvarin::test {
namespace {

// Works in 64 bits because levels may be as large as INT_MAX, and 255 times that does not fit in
// an int.
int64_t ClampByte(int64_t V) { return V < 0 ? 0 : (V > 255 ? 255 : V); }

// Stages A to F for one pixel, straight from the formulas.
void PlainPixel(const TColorAdjuster& A, const uint8_t* Base, const uint8_t* Noise, uint8_t* Out) {
  int64_t c[3] = {Base[2], Base[1], Base[0]};  // red, green, blue
  if (A.PicPosterize() != 0) {
    // Halves round to the even neighbour in the default rounding mode. The result may leave the
    // byte range: at level 170, 255 / 170 = 1.5 rounds to 2 and gives 340, which enters the tone
    // terms unclamped.
    for (auto& v : c) v = static_cast<int64_t>(std::nearbyint(double(v) / A.PicPosterize())) * A.PicPosterize();
  } else if (A.PicSolorize() != 0) {
    // The mean decides for the whole pixel: at level 100 a mean of 156 inverts all three channels
    // and 155 inverts none.
    if (255 - A.PicSolorize() < (c[0] + c[1] + c[2]) / 3)
      for (auto& v : c) v = 255 - v;
  }
  const int64_t n[3] = {Noise ? Noise[2] : 0, Noise ? Noise[1] : 0, Noise ? Noise[0] : 0};
  for (int i = 0; i < 3; ++i) {
    const int64_t v = c[i];
    int64_t t = 0;
    if (A.PicContrast() != 0) {
      // Contrast pushes away from 127: at level 100, 200 gains 73 * 100 / 255 = 28 and 54 loses
      // 28.
      t = (std::llabs(127 - v) * A.PicContrast()) / 255;
      if (v <= 127) t = -t;
    }
    const int64_t l = ((255 - v) * A.PicLightness()) / 255;
    const int64_t d = (-(v * A.PicDarkness())) / 255;
    // Every term is computed from the same v and the sum is clamped once, so clamping after each
    // term would differ. With v = 200 and both lightness and darkness at 255, +55 and -200 give
    // 55.
    c[i] = ClampByte(v + n[i] + t + l + d + A.PicBrightness());
  }
  for (int k = 0; k < A.PicSplitlight(); ++k)
    for (auto& v : c) v = static_cast<int64_t>(std::nearbyint(std::sin(v / 255.0 * std::numbers::pi / 2) * 255));
  if (A.PicGrayScale()) {
    const auto g = static_cast<int64_t>(std::nearbyint(0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]));
    c[0] = c[1] = c[2] = g;
  } else if (A.PicSaturation() != 0) {
    const int64_t m = (c[0] + c[1] + c[2]) / 3;
    // Scales the distance from the mean: -255 collapses the pixel to grey, 255 doubles the
    // distance, so 100, 150, 200 become 50, 150, 250. Grey scale takes precedence and skips this
    // step.
    for (auto& v : c) v = ClampByte(((v - m) * (int64_t{A.PicSaturation()} + 255)) / 255 + m);
  }
  if (A.PicInvert())
    for (auto& v : c) v = 255 - v;
  Out[0] = static_cast<uint8_t>(c[2]);
  Out[1] = static_cast<uint8_t>(c[1]);
  Out[2] = static_cast<uint8_t>(c[0]);
}

// Mostly the slider range, now and then far outside it.
int RandomLevel(std::mt19937& R, int Low, int High) {
  switch (std::uniform_int_distribution<int>(0, 9)(R)) {
    case 0: return 0;
    case 1: return std::uniform_int_distribution<int>(INT_MIN, INT_MAX)(R);
    default: return std::uniform_int_distribution<int>(Low, High)(R);
  }
}

void RandomSettings(TColorAdjuster& A, std::mt19937& R) {
  auto chance = [&](int Percent) { return std::uniform_int_distribution<int>(0, 99)(R) < Percent; };
  A.SetPicBrightness(RandomLevel(R, -255, 255));
  A.SetPicContrast(RandomLevel(R, -255, 255));
  A.SetPicSaturation(RandomLevel(R, -255, 255));
  A.SetPicLightness(chance(30) ? RandomLevel(R, -255, 255) : 0);
  A.SetPicDarkness(chance(30) ? RandomLevel(R, -255, 255) : 0);
  A.SetPicGrayScale(chance(20));
  A.SetPicSplitlight(chance(20) ? std::uniform_int_distribution<int>(1, 10)(R) : 0);
  A.SetPicInvert(chance(30));
  // The else matters: setting one of the pair clears the other. Solarize is thus tried in 30% of
  // the remaining 75%, about 22% of trials; the noise pair below works the same way.
  if (chance(25)) A.SetPicPosterize(std::uniform_int_distribution<int>(1, 600)(R));
  else if (chance(30)) A.SetPicSolorize(std::uniform_int_distribution<int>(1, 255)(R));
  if (chance(25)) A.SetPicColorNoise(std::uniform_int_distribution<int>(1, 700)(R));
  else if (chance(30)) A.SetPicMonoNoise(std::uniform_int_distribution<int>(1, 700)(R));
  if (chance(20)) A.SetPicSplitBlur(std::uniform_int_distribution<int>(1, 9)(R));
}

TEST(FastPath, MatchesThePlainFormulasOnRandomPicturesAndSettings) {
  std::mt19937 random(2024);
  // Enough rows for several threads.
  const int width = 301;
  // The division drops less than one row, so seven more rows keep the picture above four times the
  // per-thread minimum.
  const int height = static_cast<int>(4 * kMinPixelsPerThread / width) + 7;
  for (int trial = 0; trial < 40; ++trial) {
    const auto source = RandomPicture(width, height, random);
    TColorAdjuster adjuster(static_cast<uint64_t>(trial));
    adjuster.SetMaxThreads(4);
    RandomSettings(adjuster, random);
    TBitmap picture;
    adjuster.ApplyEffects(*source, picture);

    // The reference starts from the adjuster's own blurred picture and noise layer, so this test
    // covers the per-pixel stages and not how those two bitmaps are made.
    const TBitmap& base = adjuster.EffectBitmap() ? *adjuster.EffectBitmap() : *source;
    const TBitmap* noise = adjuster.NoiseBitmap();
    int mismatches = 0;
    // Stops after five mismatches in a trial to keep a failing run readable.
    for (int y = 0; y < height && mismatches < 5; ++y) {
      const uint8_t* in = base.ScanLine(y);
      const uint8_t* got = picture.ScanLine(y);
      const uint8_t* n = noise ? noise->ScanLine(y) : nullptr;
      for (int x = 0; x < width && mismatches < 5; ++x) {
        uint8_t want[3];
        PlainPixel(adjuster, in + 3 * x, n ? n + 3 * x : nullptr, want);
        if (want[0] != got[3 * x] || want[1] != got[3 * x + 1] || want[2] != got[3 * x + 2]) {
          ++mismatches;
          ADD_FAILURE() << "trial " << trial << " pixel (" << x << ", " << y << "): brightness "
                        << adjuster.PicBrightness() << " contrast " << adjuster.PicContrast() << " saturation "
                        << adjuster.PicSaturation() << " lightness " << adjuster.PicLightness() << " darkness "
                        << adjuster.PicDarkness() << " posterize " << adjuster.PicPosterize() << " solarize "
                        << adjuster.PicSolorize() << " splitlight " << adjuster.PicSplitlight();
        }
      }
    }
  }
}

TEST(FastPath, ThreadCountDoesNotChangeABit) {
  std::mt19937 random(99);
  const int width = 257;
  const int height = static_cast<int>(6 * kMinPixelsPerThread / width) + 3;
  const auto source = RandomPicture(width, height, random);
  // Both need the same seed, because each draws its own noise layer and the settings below include
  // mono noise.
  TColorAdjuster single(1), several(1);
  single.SetMaxThreads(1);
  several.SetMaxThreads(6);
  for (TColorAdjuster* a : {&single, &several}) {
    a->SetPicBrightness(-40);
    a->SetPicContrast(120);
    a->SetPicSaturation(90);
    a->SetPicMonoNoise(60);
  }
  TBitmap one, many;
  single.ApplyEffects(*source, one);
  several.ApplyEffects(*source, many);
  EXPECT_EQ(Pixels(one), Pixels(many));
}

}  // namespace
}  // namespace colvarin::test
