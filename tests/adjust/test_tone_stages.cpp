// Stages A to F on single pixels: the worked values of each adjustment and how
// adjustments combine.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <string>

#include "adjust/AdjustPictures.h"
#include "adjust/ColorAdjuster.h"

namespace colvarin::test {
namespace {

// A case whose pixels form a single-row picture: the length of In becomes the width, and Out needs
// one entry per input pixel because the vectors are compared whole. The inner braces group pixels,
// so one run of Set can cover several of them.
struct ToneCase {
  std::string Name;
  std::function<void(TColorAdjuster&)> Set;
  std::vector<Rgb> In;
  std::vector<Rgb> Out;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ToneCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const ToneCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ToneValues : public testing::TestWithParam<ToneCase> {};

// Each case gets a new adjuster, so no setting can carry over from another case. Format and size
// are asserted before the pixels, since a pixel comparison means little on a picture of the wrong
// shape.
TEST_P(ToneValues, RenderAsWorkedOut) {
  const ToneCase& c = GetParam();
  const auto source = MakePicture(static_cast<int>(c.In.size()), 1, c.In);
  TColorAdjuster adjuster;
  c.Set(adjuster);
  TBitmap picture;
  adjuster.ApplyEffects(*source, picture);
  ASSERT_EQ(picture.PixelFormat(), pf24bit);
  ASSERT_EQ(picture.Width(), source->Width());
  ASSERT_EQ(picture.Height(), 1);
  EXPECT_EQ(Pixels(picture), c.Out);
}

const Rgb kWhite = Grey(255), kBlack = Grey(0);

// The expected values follow integer arithmetic that truncates toward zero. Contrast 100 moves 50
// to 127 + (50 - 127) * 355 / 255 = 127 - 107 = 20; rounding down would give 19. Names become test
// name suffixes through the lambda at the end, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Adjustments, ToneValues,
    testing::Values(
        ToneCase{"NothingSet", [](TColorAdjuster&) {}, {{10, 200, 250}, {0, 127, 255}}, {{10, 200, 250}, {0, 127, 255}}},
        ToneCase{"Brightness40", [](auto& a) { a.SetPicBrightness(40); }, {{10, 200, 250}}, {{50, 240, 255}}},
        ToneCase{"Brightness255",
                 [](auto& a) { a.SetPicBrightness(255); },
                 {{0, 0, 0}, {10, 200, 250}},
                 {kWhite, kWhite}},
        ToneCase{"BrightnessMinus255",
                 [](auto& a) { a.SetPicBrightness(-255); },
                 {{255, 255, 255}, {10, 200, 250}},
                 {kBlack, kBlack}},
        ToneCase{"Contrast100",
                 [](auto& a) { a.SetPicContrast(100); },
                 {{200, 50, 127}, {128, 128, 128}},
                 {{228, 20, 127}, {128, 128, 128}}},
        ToneCase{"Contrast255",
                 [](auto& a) { a.SetPicContrast(255); },
                 {{0, 100, 128}, {200, 127, 127}},
                 {{0, 73, 129}, {255, 127, 127}}},
        ToneCase{"ContrastMinus255",
                 [](auto& a) { a.SetPicContrast(-255); },
                 {{0, 255, 200}, {50, 127, 128}},
                 {Grey(127), Grey(127)}},
        ToneCase{"Contrast300HasNoUpperBound",
                 [](auto& a) { a.SetPicContrast(300); },
                 {{200, 140, 100}},
                 {{255, 155, 69}}},
        // Products beyond 32 bits saturate: wrapped, 2 x INT_MAX would turn 129 into -2 / 255 = 0.
        ToneCase{"ContrastBeyond32Bits",
                 [](auto& a) { a.SetPicContrast(INT_MAX); },
                 {{129, 125, 127}},
                 {{255, 0, 127}}},
        ToneCase{"SaturationBeyond32Bits",
                 [](auto& a) { a.SetPicSaturation(INT_MAX); },
                 {{100, 150, 200}},
                 {{0, 150, 255}}},
        ToneCase{"DarknessBeyond32Bits",
                 [](auto& a) { a.SetPicDarkness(INT_MIN); },
                 {{2, 0, 1}},
                 {{255, 0, 255}}},
        ToneCase{"Saturation255", [](auto& a) { a.SetPicSaturation(255); }, {{100, 150, 200}}, {{50, 150, 250}}},
        ToneCase{"Saturation100", [](auto& a) { a.SetPicSaturation(100); }, {{100, 150, 200}}, {{81, 150, 219}}},
        ToneCase{"SaturationMinus255",
                 [](auto& a) { a.SetPicSaturation(-255); },
                 {{100, 150, 200}},
                 {{150, 150, 150}}},
        ToneCase{"SaturationLeavesGreys",
                 [](auto& a) { a.SetPicSaturation(255); },
                 {kBlack, Grey(77), kWhite},
                 {kBlack, Grey(77), kWhite}},
        ToneCase{"SaturationAveragesAfterBrightness",
                 [](auto& a) {
                   // Brightness makes {0, 100, 200} into {100, 200, 255}, the last clamped from
                   // 300, and the mean is 555 / 3 = 185. Averaging the source first would give 100
                   // + 100 = 200.
                   a.SetPicBrightness(100);
                   a.SetPicSaturation(-255);
                 },
                 {{0, 100, 200}},
                 {Grey(185)}},
        ToneCase{"SaturationAveragesAfterContrast",
                 [](auto& a) {
                   // Contrast 255 doubles the distance from 127: 0 and 200 clamp to 0 and 255, 100
                   // becomes 73, and 328 / 3 truncates to 109. The mean of the source, 100, would
                   // have ended at 73.
                   a.SetPicContrast(255);
                   a.SetPicSaturation(-255);
                 },
                 {{0, 100, 200}},
                 {Grey(109)}},
        ToneCase{"Lightness100", [](auto& a) { a.SetPicLightness(100); }, {{0, 100, 0}}, {{100, 160, 100}}},
        ToneCase{"LightnessMinus255", [](auto& a) { a.SetPicLightness(-255); }, {{0, 100, 200}}, {{0, 0, 145}}},
        ToneCase{"Darkness100", [](auto& a) { a.SetPicDarkness(100); }, {{100, 255, 100}}, {{61, 155, 61}}},
        ToneCase{"Splitlight1", [](auto& a) { a.SetPicSplitlight(1); }, {{64, 128, 192}}, {{98, 181, 236}}},
        ToneCase{"Splitlight2", [](auto& a) { a.SetPicSplitlight(2); }, {{64, 128, 192}}, {{145, 229, 253}}},
        // 96 / 64 and 32 / 64 are ties, taken to the even neighbour.
        ToneCase{"Posterize64", [](auto& a) { a.SetPicPosterize(64); }, {{96, 32, 250}}, {{128, 0, 255}}},
        // 300 survives stage A and is only clamped after darkness pulls it down.
        ToneCase{"PosterizeOverflowsUntilStageC",
                 [](auto& a) {
                   // 200 and 160 round to one step of 300, 100 rounds to none. Darkness then takes
                   // off 300 * 100 / 255 = 117, leaving 183; clamping to 255 beforehand would
                   // leave 155, as in the Darkness100 case.
                   a.SetPicPosterize(300);
                   a.SetPicDarkness(100);
                 },
                 {{200, 100, 160}},
                 {{183, 0, 183}}},
        ToneCase{"Solarize100",
                 [](auto& a) { a.SetPicSolorize(100); },
                 {{200, 150, 130}, {150, 150, 155}, Grey(156)},
                 {{55, 105, 125}, {150, 150, 155}, Grey(99)}},
        ToneCase{"GrayScale",
                 [](auto& a) { a.SetPicGrayScale(true); },
                 {{10, 200, 40}, {100, 150, 200}, {10, 20, 30}},
                 {Grey(125), Grey(140), Grey(18)}},
        ToneCase{"GrayScaleOverridesSaturation",
                 [](auto& a) {
                   // The expected 125 is what the GrayScale case gives for the same pixel, so the
                   // saturation setting must have no effect here.
                   a.SetPicGrayScale(true);
                   a.SetPicSaturation(255);
                 },
                 {{10, 200, 40}},
                 {Grey(125)}},
        ToneCase{"Invert", [](auto& a) { a.SetPicInvert(true); }, {{10, 200, 250}}, {{245, 55, 5}}},
        ToneCase{"InvertComesAfterBrightness",
                 [](auto& a) {
                   // The setters are called in the opposite order to the expected processing,
                   // which shows that call order does not matter. 10 becomes 50 and then 205;
                   // inverting first would give 245 + 40, clamped to 255.
                   a.SetPicInvert(true);
                   a.SetPicBrightness(40);
                 },
                 {{10, 200, 250}},
                 {{205, 15, 0}}},
        ToneCase{"InvertComesAfterGrey",
                 [](auto& a) {
                   // The grey of this pixel is 125, as in the GrayScale case, and 255 - 125 = 130.
                   a.SetPicInvert(true);
                   a.SetPicGrayScale(true);
                 },
                 {{10, 200, 40}},
                 {Grey(130)}},
        ToneCase{"ColorNoiseLevel1AddsNothing",
                 [](auto& a) { a.SetPicColorNoise(1); },
                 {{10, 200, 250}, kBlack},
                 {{10, 200, 250}, kBlack}},
        ToneCase{"MonoNoiseLevel1AddsNothing",
                 [](auto& a) { a.SetPicMonoNoise(1); },
                 {{10, 200, 250}, kBlack},
                 {{10, 200, 250}, kBlack}}),
    [](const testing::TestParamInfo<ToneCase>& Info) { return Info.param.Name; });

// Explicit zeros must act like settings never touched, which the NothingSet case covers. The fixed
// seed repeats the same random sequence on every run, so a failure can be reproduced.
TEST(ToneStages, ZeroSettingsCopyTheSourceByteForByte) {
  std::mt19937 random(7);
  const auto source = RandomPicture(97, 61, random);
  TColorAdjuster adjuster;
  adjuster.SetPicBrightness(0);
  adjuster.SetPicContrast(0);
  adjuster.SetPicSaturation(0);
  TBitmap picture;
  adjuster.ApplyEffects(*source, picture);
  EXPECT_EQ(Pixels(picture), Pixels(*source));
}

// The same pixels go in once as they are and once as 32-bit, and the two results are compared with
// each other, not with worked values. Both settings are nonzero so that the comparison covers real
// adjustments as well as a copy.
TEST(ToneStages, OtherSourceFormatsAreWidenedFirst) {
  std::mt19937 random(11);
  const auto source = RandomPicture(13, 9, random);
  TBitmap wide;
  ConvertPixelFormat(*source, wide, pf32bit);
  TColorAdjuster adjuster;
  adjuster.SetPicBrightness(30);
  adjuster.SetPicSaturation(70);
  TBitmap fromNarrow, fromWide;
  adjuster.ApplyEffects(*source, fromNarrow);
  adjuster.ApplyEffects(wide, fromWide);
  EXPECT_EQ(fromWide.PixelFormat(), pf24bit);
  EXPECT_EQ(Pixels(fromWide), Pixels(fromNarrow));
}

TEST(ToneStages, PictureTakesTheSourceSizeAndFormat) {
  std::mt19937 random(3);
  const auto source = RandomPicture(5, 4, random);
  // The target starts with another width, height and pixel format, so a correct result cannot come
  // from reusing it as it is.
  TBitmap picture(20, 2, pf8bit);
  TColorAdjuster adjuster;
  adjuster.ApplyEffects(*source, picture);
  EXPECT_EQ(picture.PixelFormat(), pf24bit);
  EXPECT_EQ(Pixels(picture), Pixels(*source));
}

TEST(ToneStages, EmptySourceLeavesThePictureAlone) {
  const TBitmap empty(0, 0, pf24bit);
  const auto before = MakePicture(1, 1, {{1, 2, 3}});
  TColorAdjuster adjuster;
  // A brightness of 100 makes unwanted processing visible: the pixel {1, 2, 3} would turn into
  // {101, 102, 103}.
  adjuster.SetPicBrightness(100);
  adjuster.ApplyEffects(empty, *before);
  EXPECT_EQ(Pixels(*before), (std::vector<Rgb>{Rgb{1, 2, 3}}));
}

}  // namespace
}  // namespace colvarin::test
