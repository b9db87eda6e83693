/*
 * Fills each block of a 24-bit picture with the block's top-left pixel, in place.
 */
#include "adjust/EffectRows.h"
#include "adjust/NeighbourhoodEffects.h"

namespace colvarin {

void MosaicEffect(TBitmap& Picture, int Size) {
  const int w = Picture.Width(), h = Picture.Height();
  if (Size <= 1 || w <= 0 || h <= 0) return;
  auto rows = RowPointers(Picture);
  for (int y = 0; y < h; ++y) {
    const uint8_t* top = rows[y - y % Size];
    uint8_t* row = rows[y];
    for (int x = 0; x < w; ++x) {
      // With Size 4, pixel 6 reads pixel 4, which was rewritten only with its own value.
      const uint8_t* p = top + 3 * (x - x % Size);
      row[3 * x] = p[0];
      row[3 * x + 1] = p[1];
      row[3 * x + 2] = p[2];
    }
  }
}

}  // namespace colvarin
