// Colour lookups, fixed palettes and the row-size helpers.
#include <gtest/gtest.h>

#include "gif/ColorLookup.h"
#include "gif/DIB.h"
#include "gif/FixedPalettes.h"

namespace colvarin {
namespace {

struct Mapped {
  int Index;
  int R, G, B;
};

// Takes plain ints so that the tests can pass literals, and gathers the index and the three output
// bytes in one value. Arguments must lie within 0 to 255, since the casts would wrap others.
Mapped MapThrough(TColorLookup& Lookup, int Red, int Green, int Blue) {
  uint8_t r = 0, g = 0, b = 0;
  const int index = Lookup.MapColor(static_cast<uint8_t>(Red), static_cast<uint8_t>(Green),
                                    static_cast<uint8_t>(Blue), r, g, b);
  return {index, r, g, b};
}

TPalette PaletteOf(std::initializer_list<TPaletteEntry> Entries) { return TPalette(std::vector<TPaletteEntry>(Entries)); }

TEST(RowHelpers, AlignedRowBytesPadsToTheAlignment) {
  // The bits are rounded up to whole alignment units and then given in bytes: 17 bits take two
  // units of 16, hence 4 bytes, while 16 bits fit one unit and take 2. No pixels take no bytes.
  struct Case { int Count, Bits, Alignment, Expected; };
  for (const Case& c : {Case{3, 8, 32, 4}, Case{3, 24, 32, 12}, Case{5, 24, 32, 16}, Case{17, 1, 32, 4},
                        Case{17, 1, 16, 4}, Case{16, 1, 16, 2}, Case{10, 1, 8, 2}, Case{0, 8, 32, 0}})
    EXPECT_EQ(AlignedRowBytes(c.Count, c.Bits, c.Alignment), c.Expected)
        << c.Count << " pixels of " << c.Bits << " bits, alignment " << c.Alignment;
}

TEST(RowHelpers, BitsForColorCount) {
  // The result is the smallest number of bits that can number the colours, so it steps up just
  // after a power of two: 128 needs 7, 129 needs 8. A single colour still takes one bit, and none
  // takes zero.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {128, 7}, {129, 8}, {256, 8}, {257, 9}};
  for (auto [colors, bits] : cases) EXPECT_EQ(BitsForColorCount(colors), bits) << colors << " colours";
}

TEST(FastColorLookup, CacheCellTakesTheFirstColourLookedUp) {
  const TPalette palette = PaletteOf({{0, 0, 0, 0}, {20, 20, 20, 0}});
  TFastColorLookup lookup(&palette);
  ASSERT_EQ(lookup.ColorCount(), 2);
  // Equal city-block distance 30 to both entries: the lower index wins.
  EXPECT_EQ(MapThrough(lookup, 10, 10, 10).Index, 0);
  // (12,13,14) is nearer to entry 1 (distance 21 against 39), but shares the cell (1,1,1).
  EXPECT_EQ(lookup.CachedIndex(TFastColorLookup::CacheKey(12, 13, 14)), 0);
  // The order of the calls is part of this test. Cells are 8 values wide, so (10, 10, 10) and (12,
  // 13, 14) fall into the same one, and the earlier search has already settled its answer.
  EXPECT_EQ(MapThrough(lookup, 12, 13, 14).Index, 0);
  // The palette's own colours are entered in advance.
  EXPECT_EQ(lookup.CachedIndex(TFastColorLookup::CacheKey(3, 3, 3)), 0);
  EXPECT_EQ(lookup.CachedIndex(TFastColorLookup::CacheKey(20, 20, 20)), 1);
  // All three channels divided by 8 give 2, the same cell as (20, 20, 20), so no search is made
  // and the entry's own colour comes back.
  const Mapped m = MapThrough(lookup, 22, 23, 19);
  EXPECT_EQ(m.Index, 1);
  EXPECT_EQ(m.R, 20);
  EXPECT_EQ(m.G, 20);
  EXPECT_EQ(m.B, 20);
}

TEST(FastColorLookup, SearchIsCityBlockAndTheLowestIndexWinsTies) {
  // A colour nearer by squared distance but farther by city-block distance.
  const TPalette palette = PaletteOf({{60, 60, 60, 0}, {170, 0, 0, 0}});
  TFastColorLookup lookup(&palette);
  // From black: 180 city-block and 10800 squared to the grey, 170 and 28900 to the red.
  EXPECT_EQ(MapThrough(lookup, 0, 0, 0).Index, 1);
  // Black twice: the first one serves.
  const TPalette twice = PaletteOf({{9, 9, 9, 0}, {50, 0, 0, 0}, {0, 50, 0, 0}, {0, 0, 0, 0},
                                    {1, 1, 1, 0}, {7, 7, 7, 0}, {0, 0, 50, 0}, {0, 0, 0, 0}});
  TFastColorLookup black(&twice);
  EXPECT_EQ(MapThrough(black, 0, 0, 0).Index, 3);
}

// A null palette and an empty one are both accepted when the lookup is built, and both count as
// zero colours.
TEST(FastColorLookup, NoPaletteGivesNoColours) {
  TFastColorLookup none(nullptr);
  EXPECT_EQ(none.ColorCount(), 0);
  const TPalette empty;
  TFastColorLookup emptyLookup(&empty);
  EXPECT_EQ(emptyLookup.ColorCount(), 0);
}

TEST(NetscapeColorLookup, LevelsAndIndexes) {
  TNetscapeColorLookup lookup;
  EXPECT_EQ(lookup.ColorCount(), 216);
  struct Case { int Channel, Level; };
  // The level is (channel + 3) / 51 in whole numbers, so the steps come three below the multiples
  // of 51: 47 gives 0, 48 gives 1, and 252 already gives 5.
  for (const Case& c : {Case{0, 0}, Case{47, 0}, Case{48, 1}, Case{98, 1}, Case{99, 2}, Case{149, 2},
                        Case{150, 3}, Case{252, 5}, Case{255, 5}}) {
    const Mapped m = MapThrough(lookup, c.Channel, 0, 0);
    EXPECT_EQ(m.Index, 36 * c.Level) << c.Channel;
    EXPECT_EQ(m.R, 51 * c.Level) << c.Channel;
  }
  EXPECT_EQ(MapThrough(lookup, 255, 255, 255).Index, 215);
  const Mapped mixed = MapThrough(lookup, 200, 100, 50);  // 203 div 51 = 3: levels 3, 2, 1
  // Blue counts 1, green 6 and red 36, so the levels 3, 2, 1 give 108 + 12 + 1 = 121.
  EXPECT_EQ(mixed.Index, 1 + 6 * 2 + 36 * 3);
  EXPECT_EQ(mixed.R, 153);
  EXPECT_EQ(mixed.G, 102);
  EXPECT_EQ(mixed.B, 51);
}

TEST(GrayAndMonochromeLookups, WeightedBrightness) {
  TGrayScaleLookup grey;
  const Mapped g = MapThrough(grey, 200, 100, 50);
  // The weights 77, 150 and 29 add up to 256: 15400 + 15000 + 1450 = 31850, and divided by 256
  // this is cut to 124.
  EXPECT_EQ(g.Index, 124);
  EXPECT_EQ(g.R, 124);
  EXPECT_EQ(g.B, 124);
  EXPECT_EQ(MapThrough(grey, 255, 255, 255).Index, 255);

  TMonochromeLookup mono;
  EXPECT_EQ(mono.ColorCount(), 2);
  const Mapped white = MapThrough(mono, 128, 128, 128);  // 32768
  EXPECT_EQ(white.Index, 1);
  EXPECT_EQ(white.R, 255);
  const Mapped black = MapThrough(mono, 127, 127, 127);  // 32512: not above the threshold
  EXPECT_EQ(black.Index, 0);
  EXPECT_EQ(black.G, 0);
}

TEST(FixedPalettes, Contents) {
  const TPaletteHandle web = WebPalette216();
  ASSERT_EQ(web->Count(), 216);
  EXPECT_EQ((*web)[0], (TPaletteEntry{0, 0, 0, 0}));
  // The same order as the lookup's index, 36 per red level, 6 per green and 1 per blue: entry 94
  // has the levels 2, 3, 4, each times 51. Lookup and palette must agree, or colours come out
  // swapped.
  EXPECT_EQ((*web)[2 * 36 + 3 * 6 + 4], (TPaletteEntry{102, 153, 204, 0}));
  EXPECT_EQ((*web)[215], (TPaletteEntry{255, 255, 255, 0}));

  const TPaletteHandle grey = GrayPalette256();
  ASSERT_EQ(grey->Count(), 256);
  // The flags take part in the comparison: the grey and black-white entries carry PC_NOCOLLAPSE,
  // the web entries have 0.
  EXPECT_EQ((*grey)[77], (TPaletteEntry{77, 77, 77, PC_NOCOLLAPSE}));

  const TPaletteHandle bw = BlackWhitePalette();
  ASSERT_EQ(bw->Count(), 2);
  EXPECT_EQ((*bw)[1], (TPaletteEntry{255, 255, 255, PC_NOCOLLAPSE}));

  const TPaletteHandle gray4 = SystemGray4Palette();
  ASSERT_EQ(gray4->Count(), 4);
  const int levels[] = {0x00, 0x80, 0xC0, 0xFF};
  for (int i = 0; i < 4; ++i) EXPECT_EQ((*gray4)[i].peGreen, levels[i]);

  EXPECT_EQ(*HalftonePalette(), HalftonePalette256());
  EXPECT_EQ(*SystemPalette20(), DefaultPalette());
}

}  // namespace
}  // namespace colvarin
