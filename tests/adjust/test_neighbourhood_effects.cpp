// Each neighbourhood effect on a small picture worked out by hand, rendered
// through the adjuster with no other setting.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <tuple>

#include "adjust/AdjustPictures.h"
#include "adjust/ColorAdjuster.h"

namespace colvarin::test {
namespace {

// Gives the source size before the setting, so that size-bound setters take their final value at
// once, and leaves the tone settings neutral so the result is the effect alone. The check for an
// effect bitmap catches a setting that did nothing.
std::vector<Rgb> Render(const TBitmap& Source, const std::function<void(TColorAdjuster&)>& Set) {
  TColorAdjuster adjuster;
  adjuster.SetSourceSize(Source.Width(), Source.Height());
  Set(adjuster);
  TBitmap picture;
  adjuster.ApplyEffects(Source, picture);
  EXPECT_NE(adjuster.EffectBitmap(), nullptr);
  return Pixels(picture);
}

std::vector<Rgb> Greys(const std::vector<int>& Values) {
  std::vector<Rgb> result;
  for (int v : Values) result.push_back(Grey(v));
  return result;
}

TEST(Emboss, NextRowThreeAcrossThenLastRowAgainstTheChangedOne) {
  // Each pixel becomes (own + 255 - other) / 2, rounded down. The first pixel looks at 90, one row
  // down and three across: (10 + 165) / 2 = 87. Where three across leaves the row, the pixel
  // straight below is used: (30 + 255 - 80) / 2 = 102. The last row looks up at results: (60 + 255
  // - 102) / 2 = 106.
  const auto source = MakeGreyPicture(5, 2, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicEmboss(true); }),
            Greys({87, 87, 102, 102, 102, 106, 111, 116, 121, 126}));
}

TEST(Emboss, ChannelsAreIndependent) {
  const auto source = MakePicture(1, 2, {{0, 100, 255}, {255, 50, 0}});
  // Row 0 against row 1 below; row 1 against the changed row 0.
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicEmboss(true); }),
            (std::vector<Rgb>{{0, 152, 255}, {255, 76, 0}}));
}

TEST(Emboss, OneRowPictureLooksAtItself) {
  // The first pixel sees the 40 three across: (10 + 215) / 2 = 112. The others compare with
  // themselves, which gives 255 / 2 = 127 whatever their value.
  const auto source = MakeGreyPicture(4, 1, {10, 20, 30, 40});
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicEmboss(true); }), Greys({112, 127, 127, 127}));
}

TEST(Mosaic, BlocksTakeTheirTopLeftColourAndAreCutAtTheEdges) {
  const auto source = MakeGreyPicture(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // With blocks of 2 the second block column and row are one pixel wide, so 3, 7 and 9 survive as
  // the first pixels of cut blocks.
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicMosaic(2); }), Greys({1, 1, 3, 1, 1, 3, 7, 7, 9}));
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicMosaic(3); }), Greys({1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(SplitBlur, CornersSeeAlreadyBlurredPixels) {
  const auto source = MakeGreyPicture(3, 3, {0, 40, 80, 120, 160, 200, 240, 20, 60});
  // (0,0): corners 0, 40, 120, 160 -> 80; (1,0) then reads (0,0) as 80: 80 + 80 + 120 + 200 -> 120.
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicSplitBlur(1); }),
            Greys({80, 120, 140, 115, 130, 70, 122, 92, 130}));
}

TEST(SplitBlur, DistanceBeyondThePictureStaysInside) {
  const auto source = MakeGreyPicture(2, 2, {0, 100, 200, 50});
  // A corner left of or above the picture falls back to the pixel's own column or row. (0,0)
  // averages all four pixels, 350 / 4 = 87; (1,0) sees just its own column, 100 + 100 + 50 + 50 =
  // 300, giving 75.
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicSplitBlur(5); }), Greys({87, 75, 125, 50}));
}

TEST(GaussianBlur, RunsOneMoreSplitBlurThanItsLevel) {
  // Level 1 means two split blurs at distance 3. The first pass leaves 64, 68, 82 and 105 at the
  // corners (0,0) reads, and the second averages them: 319 / 4 = 79.
  const auto source = MakeGreyPicture(5, 4, {0, 37, 74, 111, 148, 91, 128, 165, 202, 239,
                                             182, 219, 0, 37, 74, 17, 54, 91, 128, 165});
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicGaussianBlur(1); }),
            Greys({79, 101, 93, 88, 103, 96, 118, 110, 97, 112, 86, 146, 40, 63, 146, 90, 108, 97, 94, 109}));
}

TEST(AntiAlias, InnerPixelsAverageTheirChangedNeighbours) {
  const auto source = MakeGreyPicture(4, 3, {0, 100, 0, 100, 200, 0, 200, 0, 0, 100, 0, 100});
  // (1,1): 100 + 100 + 200 + 200 -> 150; (2,1): 0 + 0 + 150 + 0 -> 37. The border stays.
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicAntiAlias(1); }),
            Greys({0, 100, 0, 100, 200, 150, 37, 0, 0, 100, 0, 100}));
  // The level is the number of passes, each starting from the last one's result: (1,1) is now 100
  // + 200 + 37 + 100 = 437, giving 109, and (2,1) follows with 109 / 4 = 27.
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicAntiAlias(2); }),
            Greys({0, 100, 0, 100, 200, 109, 27, 0, 0, 100, 0, 100}));
}

TEST(AntiAlias, PicturesWithoutInnerPixelsStayAsTheyAre) {
  // An inner pixel needs a neighbour on all four sides, which a picture two pixels wide cannot
  // offer.
  const auto source = MakeGreyPicture(2, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicAntiAlias(3); }), Greys({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// White, black and mid grey, kept short so that the pictures below read as grids.
const Rgb W = Grey(255), B = Grey(0), C = Grey(128);

TEST(Trace, ForwardPassThenBackwardFromTheSecondPass) {
  const auto source = MakePicture(4, 3, {W, W, B, B, W, W, B, B, W, W, B, B});
  // A single pass does not alter the bottom row, which stays W W B B; that row is what tells the
  // two levels apart.
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicTrace(1); }),
            (std::vector<Rgb>{W, B, B, B, W, B, B, B, W, W, B, B}));
  // The backward scan reaches the bottom row, where (2,2) matches the reference
  // and so blackens its left neighbour.
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicTrace(2); }),
            (std::vector<Rgb>{W, B, B, B, W, B, B, B, W, B, B, B}));
}

TEST(Trace, PixelsOfTheReferenceColourBlackenTheirNeighbour) {
  const auto source = MakePicture(5, 2, {W, C, W, W, W, W, W, W, W, W});
  // The first difference blackens (0,0) and makes grey the reference; grey (1,0)
  // then blackens its differing neighbours to the right and below.
  EXPECT_EQ(Render(*source, [](auto& a) { a.SetPicTrace(1); }),
            (std::vector<Rgb>{B, C, B, W, W, W, B, W, W, W}));
}

TEST(Tile, ShrinksBilinearlyAndRepeatsFromTheCorner) {
  std::vector<Rgb> pixels;
  // Green follows y, blue follows x and red is constant, so swapped axes or channels would show.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) pixels.push_back({77, 10 * y, 10 * x});
  const auto source = MakePicture(20, 20, pixels);
  const auto out = Render(*source, [](auto& a) { a.SetPicTile(2); });
  auto at = [&](int x, int y) { return out[static_cast<size_t>(y) * 20 + x]; };
  // Step 19 * 32768 / 10 = 62259: tile column 1 samples 1.9 pixels in, 18 after the
  // fixed-point weights; tile pixel (9, 9) samples (17.1, 17.1).
  const int ramp[10] = {0, 18, 37, 56, 75, 94, 113, 132, 151, 170};
  // Taking the ramp modulo 10 checks all four tiles against one shrunken copy.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(at(x, y), (Rgb{77, ramp[y % 10], ramp[x % 10]})) << x << ", " << y;
}

TEST(Tile, TenByTenTilesKeepTheirSizeWhenTheCountIsReduced) {
  // 29 / 5 is under 10 both ways: the tile is 10 x 10 and the stored count drops to
  // 29 div 10, which must not resize the tile to 29 div 2.
  std::vector<Rgb> pixels;
  // 8 * 28 = 224 still fits a byte, so the ramps rise without wrapping.
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 29; ++x) pixels.push_back({8 * x, 8 * y, 5});
  const auto source = MakePicture(29, 29, pixels);
  // Step 28 * 32768 / 10 = 91750.
  const int ramp[10] = {0, 22, 44, 67, 89, 111, 134, 156, 179, 201};
  // Set with the source size known (the count drops at once) and before any source.
  for (const bool sizeKnown : {true, false}) {
    TColorAdjuster adjuster;
    if (sizeKnown) adjuster.SetSourceSize(29, 29);
    adjuster.SetPicTile(5);
    TBitmap picture;
    adjuster.ApplyEffects(*source, picture);
    EXPECT_EQ(adjuster.PicTile(), 2);
    const auto out = Pixels(picture);
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 29; ++x)
        ASSERT_EQ(out[static_cast<size_t>(y) * 29 + x], (Rgb{ramp[x % 10], ramp[y % 10], 5}))
            << x << ", " << y << (sizeKnown ? ", size known" : ", size unknown");
  }
}

TEST(Tile, PicturesUnderOneTileAreLeftAlone) {
  // Fewer than ten pixels both ways: no 10 x 10 tile fits, so the count becomes 0.
  for (const auto& [width, height, count] : {std::tuple{8, 5, 3}, std::tuple{9, 9, 1}, std::tuple{1, 1, 1000}}) {
    std::mt19937 random(static_cast<unsigned>(width * height));
    const auto source = RandomPicture(width, height, random);
    TColorAdjuster adjuster;
    adjuster.SetPicTile(count);
    TBitmap picture;
    adjuster.ApplyEffects(*source, picture);
    EXPECT_EQ(adjuster.PicTile(), 0) << width << " x " << height;
    EXPECT_EQ(Pixels(picture), Pixels(*source)) << width << " x " << height;
  }
}

TEST(Tile, OneRowOrColumnReusesItsEdgePixel) {
  // 30 x 1 in two: tiles of 15 x 10, every tile row taken from row 0; step 29 * 32768 / 15.
  const int ramp[15] = {0, 15, 30, 46, 61, 77, 92, 108, 123, 139, 154, 170, 185, 201, 216};
  std::vector<int> line, expected;
  for (int i = 0; i < 30; ++i) {
    line.push_back(8 * i);
    expected.push_back(ramp[i % 15]);
  }
  for (const bool row : {true, false}) {
    // One row and one column list their pixels in the same order, so a single expected list serves
    // both.
    const auto source = row ? MakeGreyPicture(30, 1, line) : MakeGreyPicture(1, 30, line);
    TColorAdjuster adjuster;
    adjuster.SetPicTile(2);
    TBitmap picture;
    adjuster.ApplyEffects(*source, picture);
    EXPECT_EQ(adjuster.PicTile(), 2);
    EXPECT_EQ(Pixels(picture), Greys(expected)) << (row ? "one row" : "one column");
  }
}

TEST(NeighbourhoodEffects, OnePixelPicturesSurviveEveryEffect) {
  // Tile is left out because a 1 x 1 picture is under one tile, a case tested above. Emboss
  // compares the pixel with itself and gives 127 in each channel; the others have no different
  // pixel to draw on and must return the colour unchanged.
  const std::function<void(TColorAdjuster&)> setters[] = {
      [](auto& a) { a.SetPicEmboss(true); },    [](auto& a) { a.SetPicMosaic(4); },
      [](auto& a) { a.SetPicSplitBlur(255); },  [](auto& a) { a.SetPicGaussianBlur(50); },
      [](auto& a) { a.SetPicAntiAlias(50); },   [](auto& a) { a.SetPicTrace(10); },
  };
  const auto source = MakePicture(1, 1, {{30, 60, 90}});
  const std::vector<Rgb> expected[] = {{Grey(127)},     {{30, 60, 90}}, {{30, 60, 90}}, {{30, 60, 90}},
                                       {{30, 60, 90}}, {{30, 60, 90}}};
  for (size_t i = 0; i < std::size(setters); ++i) EXPECT_EQ(Render(*source, setters[i]), expected[i]) << i;
}

TEST(NeighbourhoodEffects, EffectBitmapLastsUntilItsSetterOrANewSource) {
  std::mt19937 random(5);
  const auto source = RandomPicture(12, 8, random);
  TColorAdjuster adjuster;
  adjuster.SetPicSplitBlur(2);
  TBitmap picture;
  adjuster.ApplyEffects(*source, picture);
  const TBitmap* built = adjuster.EffectBitmap();
  ASSERT_NE(built, nullptr);
  const auto effect = Pixels(*built);

  adjuster.SetPicBrightness(20);
  adjuster.ApplyEffects(*source, picture);
  // An unchanged address shows that a tone setting reuses the effect bitmap instead of building it
  // again.
  EXPECT_EQ(adjuster.EffectBitmap(), built);
  // Brightness is added to the blurred value, not to the source, and stops at 255.
  EXPECT_EQ(Pixels(picture)[0].R, std::min(effect[0].R + 20, 255));

  // Drops the bitmap at once, before the next rendering. The blur level itself stays, so it has to
  // be set to 0 for the final rendering to build nothing.
  adjuster.SourceChanged();
  EXPECT_EQ(adjuster.EffectBitmap(), nullptr);
  adjuster.SetPicSplitBlur(0);
  adjuster.ApplyEffects(*source, picture);
  EXPECT_EQ(adjuster.EffectBitmap(), nullptr) << "no effect is active";
}

}  // namespace
}  // namespace colvarin::test
