/*
 * Finds the nearest palette entry for a colour and remembers it for the colour's whole cell. The
 * constructor seeds the cells of the palette's own colours, and Search fills another when it is
 * first missed.
 */
#include "gif/ColorLookup.h"

#include <algorithm>
#include <cstdlib>

namespace colvarin {

TFastColorLookup::TFastColorLookup(const TPalette* Palette)
    : TColorLookup(0, TLookupKind::lkFast), NearestCache_(std::make_unique<uint8_t[]>(32768)) {
  if (Palette != nullptr) ColorCount_ = Palette->GetPaletteEntries(0, Entries_);
  for (int i = 0; i < ColorCount_; ++i) {
    const TPaletteEntry& e = Entries_[static_cast<size_t>(i)];
    const int key = CacheKey(e.peRed, e.peGreen, e.peBlue);
    // Of entries sharing a cell, the lowest index stays.
    if (CachedIndex(key) < 0) Store(key, i);
  }
}

void TFastColorLookup::Store(int Key, int Index) {
  // 255 + 1 would wrap to 0, the mark of an empty cell.
  if (Index == 255)
    Holds255_[static_cast<size_t>(Key) >> 6] |= uint64_t{1} << (Key & 63);
  else
    NearestCache_[static_cast<size_t>(Key)] = static_cast<uint8_t>(Index + 1);
}

// The lowest index wins a tie; without colours the result is 0.
int TFastColorLookup::Search(int Key, uint8_t Red, uint8_t Green, uint8_t Blue) {
  int best = 0;
  int bestDistance = 0x30000;
  for (int i = 0; i < ColorCount_; ++i) {
    const TPaletteEntry& e = Entries_[static_cast<size_t>(i)];
    const int d = std::abs(e.peRed - Red) + std::abs(e.peGreen - Green) + std::abs(e.peBlue - Blue);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  Store(Key, best);
  return best;
}

}  // namespace colvarin
