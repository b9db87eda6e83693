/*
 * Shrinks the picture to one small tile by fixed-point bilinear sampling, then paves the picture
 * with copies of that tile. The tile is finished in a buffer of its own first, because the copies
 * overwrite the very rows it is sampled from. The count only sets the tile's size, and a side
 * never goes below 10 pixels.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "adjust/EffectRows.h"
#include "adjust/NeighbourhoodEffects.h"

namespace colvarin {

TTileSize TileSize(int Width, int Height, int Count) {
  const int n = std::max(Count, 1);
  return {std::max(10, Width / n), std::max(10, Height / n)};
}

int EffectiveTileCount(int Width, int Height, int Count) {
  const TTileSize t = TileSize(Width, Height, Count);
  // Only when both sides sit at the 10 pixel floor is the count replaced: 200 x 100 with a count
  // of 50 gives 10 x 10 tiles, so 200 / 10 = 20 is returned.
  if (t.Width != 10 || t.Height != 10) return Count;
  return std::max(Width, Height) / 10;
}

void TileEffect(TBitmap& Picture, int Count) {
  const int w = Picture.Width(), h = Picture.Height();
  if (Count <= 0 || w <= 0 || h <= 0) return;
  const TTileSize t = TileSize(w, h, Count);
  auto rows = RowPointers(Picture);

  // Bilinear shrink in fixed point with 15 fractional bits.
  constexpr int64_t kOne = 32768;
  const int64_t stepX = (int64_t{w - 1} * kOne) / t.Width;
  const int64_t stepY = (int64_t{h - 1} * kOne) / t.Height;
  std::vector<uint8_t> tile(static_cast<size_t>(t.Width) * t.Height * 3);
  for (int ty = 0; ty < t.Height; ++ty) {
    const int64_t sy = ty * stepY;
    const int r0 = static_cast<int>(sy >> 15);
    const int64_t fy = sy & (kOne - 1);
    const uint8_t* row0 = rows[r0];
    const uint8_t* row1 = rows[std::min(r0 + 1, h - 1)];
    uint8_t* out = tile.data() + static_cast<size_t>(ty) * t.Width * 3;
    for (int tx = 0; tx < t.Width; ++tx) {
      const int64_t sx = tx * stepX;
      const int c0 = static_cast<int>(sx >> 15);
      const int c1 = std::min(c0 + 1, w - 1);
      const int64_t fx = sx & (kOne - 1);
      const int64_t w01 = (fx * (kOne - fy)) >> 15;
      // Two weights come from subtraction, so the four add up to exactly 32768 whatever the shifts
      // drop, and v >> 15 stays within 0 to 255.
      const int64_t w00 = kOne - fy - w01;
      const int64_t w11 = (fx * fy) >> 15;
      const int64_t w10 = fy - w11;
      for (int c = 0; c < 3; ++c) {
        const int64_t v = row0[3 * c0 + c] * w00 + row0[3 * c1 + c] * w01 + row1[3 * c0 + c] * w10 +
                          row1[3 * c1 + c] * w11;
        out[3 * tx + c] = static_cast<uint8_t>(v >> 15);
      }
    }
  }

  // Copies of the tile from the top-left corner, cut at the right and bottom edges.
  for (int y0 = 0; y0 < h; y0 += t.Height) {
    for (int x0 = 0; x0 < w; x0 += t.Width) {
      const int cw = std::min(t.Width, w - x0);
      for (int ty = 0; ty < t.Height && y0 + ty < h; ++ty)
        std::memcpy(rows[y0 + ty] + 3 * x0, tile.data() + static_cast<size_t>(ty) * t.Width * 3,
                    static_cast<size_t>(cw) * 3);
    }
  }
}

}  // namespace colvarin
