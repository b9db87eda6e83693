// The setters: their clamps and which settings exclude one another.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "adjust/ColorAdjuster.h"

namespace colvarin::test {
namespace {

// A property with its setter and getter wrapped as functions on int, so that one loop can drive
// many properties from a table. Name is there for the failure messages.
struct IntProperty {
  std::string Name;
  std::function<void(TColorAdjuster&, int)> Set;
  std::function<int(const TColorAdjuster&)> Get;
};

// Relies on the naming pattern of the adjuster: PicTile expands to SetPicTile(v) for the setter,
// PicTile() for the getter and "PicTile" for the name.
#define COLVARIN_PROPERTY(P) \
  IntProperty { #P, [](TColorAdjuster& a, int v) { a.Set##P(v); }, [](const TColorAdjuster& a) { return a.P(); } }

struct ClampCase {
  IntProperty Property;
  int Given;
  int Stored;
};

TEST(AdjusterSettings, SettersClamp) {
  // Several bounds are one-sided, and the table pins the open side as well: contrast turns -256
  // into -255 but keeps 300 and INT_MAX, while lightness turns 256 into 255 but keeps -1000.
  // Mosaic keeps 100000 here because no source size has been set.
  const ClampCase cases[] = {
      {COLVARIN_PROPERTY(PicBrightness), 300, 255},     {COLVARIN_PROPERTY(PicBrightness), -300, -255},
      {COLVARIN_PROPERTY(PicBrightness), -17, -17},     {COLVARIN_PROPERTY(PicContrast), -256, -255},
      {COLVARIN_PROPERTY(PicContrast), 300, 300},       {COLVARIN_PROPERTY(PicContrast), INT_MAX, INT_MAX},
      {COLVARIN_PROPERTY(PicSaturation), INT_MIN, -255}, {COLVARIN_PROPERTY(PicSaturation), 1000, 1000},
      {COLVARIN_PROPERTY(PicLightness), 256, 255},      {COLVARIN_PROPERTY(PicLightness), -1000, -1000},
      {COLVARIN_PROPERTY(PicDarkness), 999, 255},       {COLVARIN_PROPERTY(PicDarkness), INT_MIN, INT_MIN},
      {COLVARIN_PROPERTY(PicSplitlight), 11, 10},       {COLVARIN_PROPERTY(PicSplitlight), -1, 0},
      {COLVARIN_PROPERTY(PicPosterize), -5, 0},         {COLVARIN_PROPERTY(PicPosterize), 1000, 1000},
      {COLVARIN_PROPERTY(PicSolorize), 256, 255},       {COLVARIN_PROPERTY(PicSolorize), -1, 0},
      {COLVARIN_PROPERTY(PicColorNoise), -1, 0},        {COLVARIN_PROPERTY(PicMonoNoise), 5000, 5000},
      {COLVARIN_PROPERTY(PicMosaic), -3, 0},            {COLVARIN_PROPERTY(PicMosaic), 100000, 100000},
      {COLVARIN_PROPERTY(PicSplitBlur), 256, 255},      {COLVARIN_PROPERTY(PicGaussianBlur), 51, 50},
      {COLVARIN_PROPERTY(PicAntiAlias), 51, 50},        {COLVARIN_PROPERTY(PicAntiAlias), -2, 0},
      {COLVARIN_PROPERTY(PicTrace), 11, 10},            {COLVARIN_PROPERTY(PicTile), -1, 0},
      {COLVARIN_PROPERTY(PicTile), 1000, 1000},
  };
  for (const ClampCase& c : cases) {
    // A fresh adjuster for each case, since some setters reset other properties and a known source
    // size would limit mosaic and tile.
    TColorAdjuster adjuster;
    c.Property.Set(adjuster, c.Given);
    EXPECT_EQ(c.Property.Get(adjuster), c.Stored) << c.Property.Name << " set to " << c.Given;
  }
}

TEST(AdjusterSettings, ExclusivePairsClearEachOther) {
  const std::pair<IntProperty, IntProperty> pairs[] = {
      {COLVARIN_PROPERTY(PicPosterize), COLVARIN_PROPERTY(PicSolorize)},
      {COLVARIN_PROPERTY(PicColorNoise), COLVARIN_PROPERTY(PicMonoNoise)},
  };
  // Checks both directions on one adjuster: first = 20, second = 30 must zero the first, then
  // first = 40 must zero the second and itself survive.
  for (const auto& [first, second] : pairs) {
    TColorAdjuster adjuster;
    first.Set(adjuster, 20);
    second.Set(adjuster, 30);
    EXPECT_EQ(first.Get(adjuster), 0) << second.Name << " should clear " << first.Name;
    first.Set(adjuster, 40);
    EXPECT_EQ(second.Get(adjuster), 0) << first.Name << " should clear " << second.Name;
    EXPECT_EQ(first.Get(adjuster), 40);
  }
}

TEST(AdjusterSettings, EachNeighbourhoodEffectClearsTheOtherSix) {
  // Emboss is a bool, so its wrapper maps non-zero to true and reads back 0 or 1. The loops below
  // try the 42 ordered pairs of these seven effects.
  const IntProperty effects[] = {
      {"PicEmboss", [](TColorAdjuster& a, int v) { a.SetPicEmboss(v != 0); },
       [](const TColorAdjuster& a) { return a.PicEmboss() ? 1 : 0; }},
      COLVARIN_PROPERTY(PicMosaic),       COLVARIN_PROPERTY(PicSplitBlur), COLVARIN_PROPERTY(PicGaussianBlur),
      COLVARIN_PROPERTY(PicAntiAlias),    COLVARIN_PROPERTY(PicTrace),     COLVARIN_PROPERTY(PicTile),
  };
  for (const IntProperty& earlier : effects) {
    for (const IntProperty& later : effects) {
      // Entries are told apart by address, because std::function has no equality between two
      // functions.
      if (&earlier == &later) continue;
      TColorAdjuster adjuster;
      earlier.Set(adjuster, 1);
      // Without this check a setter that stored nothing would pass the "should clear" test below.
      ASSERT_EQ(earlier.Get(adjuster), 1) << earlier.Name;
      later.Set(adjuster, 2);
      EXPECT_EQ(earlier.Get(adjuster), 0) << later.Name << " should clear " << earlier.Name;
      // Compares with 0 rather than 2, since emboss reads back as 1 after being given 2.
      EXPECT_NE(later.Get(adjuster), 0) << later.Name;
    }
  }
}

TEST(AdjusterSettings, MosaicIsBoundedByTheLoadedSource) {
  TColorAdjuster adjuster;
  adjuster.SetSourceSize(30, 20);
  adjuster.SetPicMosaic(100);
  EXPECT_EQ(adjuster.PicMosaic(), 30);
  // 25 is above the height of 20 and is still kept, so the shorter side does not limit the block
  // size.
  adjuster.SetPicMosaic(25);
  EXPECT_EQ(adjuster.PicMosaic(), 25);
  // A size of 0 x 0 lifts the bound, so 100 is stored whole until ApplyEffects sees a 40 x 10
  // source and lowers it to 40.
  adjuster.SetSourceSize(0, 0);
  adjuster.SetPicMosaic(100);
  EXPECT_EQ(adjuster.PicMosaic(), 100);

  // The bound applies once a rendering meets the source.
  const TBitmap source(40, 10, pf24bit);
  TBitmap picture;
  adjuster.ApplyEffects(source, picture);
  EXPECT_EQ(adjuster.PicMosaic(), 40);
}

TEST(AdjusterSettings, TileCountFollowsTheSmallestTile) {
  // A tile side is the picture side divided by the count, raised to at least 10. When both sides
  // end up at 10 the count is recomputed: 100 / 20 = 5 and 50 / 20 = 2 both rise to 10, so 20
  // becomes 100 / 10 = 10.
  struct {
    int Width, Height, Given, Stored;
  } const cases[] = {
      {100, 50, 4, 4},    // tiles 25 x 12
      {100, 50, 20, 10},  // tiles would be 5 x 2: 10 x 10 tiles, ten along the width
      {100, 50, 6, 6},    // 16 x 10: only one side at the minimum
      {29, 29, 5, 2},     // 10 x 10 tiles, two along 29 pixels
      {8, 5, 3, 0},       // smaller than one tile: no tiling
  };
  for (const auto& c : cases) {
    TColorAdjuster adjuster;
    // The size has to come before the count for the setter itself to reduce it.
    adjuster.SetSourceSize(c.Width, c.Height);
    adjuster.SetPicTile(c.Given);
    EXPECT_EQ(adjuster.PicTile(), c.Stored) << c.Width << " x " << c.Height << ", tile " << c.Given;
  }
}

}  // namespace
}  // namespace colvarin::test
