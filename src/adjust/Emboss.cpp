#include <algorithm>

#include "adjust/EffectRows.h"
#include "adjust/NeighbourhoodEffects.h"

namespace colvarin {

namespace {

// Row Target against row Against: the pixel three to the right, or the pixel
// straight below in the last three columns.
void EmbossRow(uint8_t* Target, const uint8_t* Against, int Width) {
  for (int x = 0; x < Width; ++x) {
    const int n = x + 3 <= Width - 1 ? x + 3 : x;
    for (int c = 0; c < 3; ++c)
      Target[3 * x + c] = static_cast<uint8_t>((Target[3 * x + c] + 255 - Against[3 * n + c]) / 2);
  }
}

}  // namespace

void EmbossEffect(TBitmap& Picture) {
  const int w = Picture.Width(), h = Picture.Height();
  if (w <= 0 || h <= 0) return;
  auto rows = RowPointers(Picture);
  for (int y = 0; y + 1 < h; ++y) EmbossRow(rows[y], rows[y + 1], w);
  // The last row looks back at the row above, already embossed; a one-row picture at itself.
  EmbossRow(rows[h - 1], rows[std::max(h - 2, 0)], w);
}

}  // namespace colvarin
