// The fast lookup's cell cache holds one byte a cell; the last palette index, which
// does not fit beside "empty", is kept apart and must behave like any other.
#include <gtest/gtest.h>

#include <vector>

#include "gif/ColorLookup.h"

namespace colvarin {
namespace {

uint8_t MapIndex(TFastColorLookup& Lookup, uint8_t R, uint8_t G, uint8_t B) {
  uint8_t r, g, b;
  return Lookup.MapColor(R, G, B, r, g, b);
}

// 256 entries: 255 dark blues and, last, white.
TPalette DarkWithWhiteLast() {
  std::vector<TPaletteEntry> entries;
  for (int i = 0; i < 255; ++i) entries.push_back({0, 0, static_cast<uint8_t>(i / 4), 0});
  entries.push_back({255, 255, 255, 0});
  return TPalette(std::move(entries));
}

TEST(LookupCache, TheLastIndexIsCachedLikeAnyOther) {
  const TPalette palette = DarkWithWhiteLast();
  TFastColorLookup lookup(&palette);
  // White's own cell is entered in advance.
  EXPECT_EQ(lookup.CachedIndex(TFastColorLookup::CacheKey(250, 250, 250)), 255);
  EXPECT_EQ(MapIndex(lookup, 249, 251, 253), 255);
  // A cell first looked up near white keeps 255 for a colour that is nearer a blue.
  EXPECT_EQ(lookup.CachedIndex(TFastColorLookup::CacheKey(180, 180, 180)), -1);
  EXPECT_EQ(MapIndex(lookup, 183, 183, 183), 255);
  EXPECT_EQ(lookup.CachedIndex(TFastColorLookup::CacheKey(176, 176, 176)), 255);
  EXPECT_EQ(MapIndex(lookup, 176, 176, 176), 255);
  // and a cell decided for another index keeps that one
  EXPECT_EQ(MapIndex(lookup, 0, 0, 0), 0);
  EXPECT_EQ(MapIndex(lookup, 7, 7, 7), 0);
  EXPECT_EQ(lookup.CachedIndex(TFastColorLookup::CacheKey(100, 100, 16)), -1);
  const uint8_t first = MapIndex(lookup, 100, 100, 16);
  EXPECT_NE(first, 255);
  EXPECT_EQ(lookup.CachedIndex(TFastColorLookup::CacheKey(100, 100, 16)), first);
}

}  // namespace
}  // namespace colvarin
