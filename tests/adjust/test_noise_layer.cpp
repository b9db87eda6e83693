// The noise layer: its values, their drawing order, and when it is rebuilt.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "adjust/AdjustPictures.h"
#include "adjust/ColorAdjuster.h"

namespace colvarin::test {
namespace {

// One noise value: a draw from 0 to Level - 1, less half the level, with negatives cut to 0. Level
// 90 gives -45 to 44 before the cut, so about half the values are 0.
int Expected(TNoiseRandom& R, int Level) { return std::clamp(R.Below(Level) - Level / 2, 0, 255); }

TEST(NoiseLayer, ColourNoiseDrawsRedGreenBluePerPixelFromTheTop) {
  const auto source = MakePicture(3, 2, std::vector<Rgb>(6, Grey(100)));
  TColorAdjuster adjuster(42);
  adjuster.SetPicColorNoise(90);
  TBitmap picture;
  adjuster.ApplyEffects(*source, picture);
  ASSERT_NE(adjuster.NoiseBitmap(), nullptr);
  // The same seed as the adjuster's, so this generator repeats its draws. The test therefore also
  // fails if the adjuster draws anything before the layer.
  TNoiseRandom random(42);
  std::vector<Rgb> expected;
  for (int i = 0; i < 6; ++i) {
    // The declarators are evaluated from left to right, which fixes the drawing order as red,
    // green, blue.
    const int r = Expected(random, 90), g = Expected(random, 90), b = Expected(random, 90);
    expected.push_back({r, g, b});
  }
  EXPECT_EQ(Pixels(*adjuster.NoiseBitmap()), expected);
}

TEST(NoiseLayer, MonoNoiseDrawsOneValuePerPixel) {
  const auto source = MakePicture(4, 1, std::vector<Rgb>(4, Grey(0)));
  TColorAdjuster adjuster(8);
  adjuster.SetPicMonoNoise(300);
  TBitmap picture;
  adjuster.ApplyEffects(*source, picture);
  TNoiseRandom random(8);
  std::vector<Rgb> expected;
  // One draw fills all three channels; at level 300 it is at most 299 - 150 = 149.
  for (int i = 0; i < 4; ++i) expected.push_back(Grey(Expected(random, 300)));
  EXPECT_EQ(Pixels(*adjuster.NoiseBitmap()), expected);
  EXPECT_EQ(Pixels(picture), expected) << "noise on black shows the layer itself";
}

TEST(NoiseLayer, OnlyBrightensAndStaysWithinHalfTheLevel) {
  std::mt19937 random(1);
  const auto source = RandomPicture(64, 48, random);
  TColorAdjuster adjuster;
  adjuster.SetPicColorNoise(51);
  TBitmap picture;
  adjuster.ApplyEffects(*source, picture);
  const auto noise = Pixels(*adjuster.NoiseBitmap());
  const auto in = Pixels(*source), out = Pixels(picture);
  int largest = 0;
  for (size_t i = 0; i < noise.size(); ++i) {
    // 64 * 48 * 3 = 9216 draws, each with a 1 in 51 chance of the top value, so the largest is as
    // good as certain to turn up.
    for (int v : {noise[i].R, noise[i].G, noise[i].B}) largest = std::max(largest, v);
    // The noise is added to the source channel by channel and the sum stops at 255.
    EXPECT_EQ(out[i], (Rgb{std::min(in[i].R + noise[i].R, 255), std::min(in[i].G + noise[i].G, 255),
                           std::min(in[i].B + noise[i].B, 255)}));
  }
  EXPECT_EQ(largest, 50 - 25) << "random(51) - 25 reaches 25 at most";
}

TEST(NoiseLayer, KeptAcrossRenderingsAndRebuiltForANewSourceOrSetting) {
  std::mt19937 random(2);
  const auto source = RandomPicture(16, 16, random);
  TColorAdjuster adjuster;
  adjuster.SetPicMonoNoise(200);
  TBitmap picture;
  adjuster.ApplyEffects(*source, picture);
  const auto first = Pixels(*adjuster.NoiseBitmap());

  adjuster.SetPicContrast(50);
  adjuster.ApplyEffects(*source, picture);
  // A tone setting must not redraw the layer, or the grain would change with each adjustment.
  EXPECT_EQ(Pixels(*adjuster.NoiseBitmap()), first);

  adjuster.SourceChanged();
  EXPECT_EQ(adjuster.NoiseBitmap(), nullptr);
  adjuster.ApplyEffects(*source, picture);
  ASSERT_NE(adjuster.NoiseBitmap(), nullptr);
  const auto second = Pixels(*adjuster.NoiseBitmap());
  // The generator carries on where it stopped instead of starting again from its seed, so even the
  // same picture gets other noise.
  EXPECT_NE(second, first) << "a new source draws new noise";

  // Setting the level to 0 removes the layer immediately, without waiting for a rendering.
  adjuster.SetPicMonoNoise(0);
  EXPECT_EQ(adjuster.NoiseBitmap(), nullptr);
  adjuster.ApplyEffects(*source, picture);
  EXPECT_EQ(adjuster.NoiseBitmap(), nullptr);
}

TEST(NoiseLayer, ASourceOfAnotherSizeGetsAFittingLayer) {
  std::mt19937 random(3);
  const auto small = RandomPicture(4, 3, random);
  const auto large = RandomPicture(40, 30, random);
  TColorAdjuster adjuster;
  adjuster.SetPicColorNoise(20);
  adjuster.SetPicEmboss(true);
  TBitmap picture;
  adjuster.ApplyEffects(*small, picture);
  // SourceChanged is deliberately not called: the new size alone must replace both layers, since
  // rows made for 4 pixels cannot serve a picture 40 wide.
  adjuster.ApplyEffects(*large, picture);
  EXPECT_EQ(adjuster.NoiseBitmap()->Width(), 40);
  EXPECT_EQ(adjuster.NoiseBitmap()->Height(), 30);
  EXPECT_EQ(adjuster.EffectBitmap()->Width(), 40);
  EXPECT_EQ(picture.Width(), 40);
}

}  // namespace
}  // namespace colvarin::test
