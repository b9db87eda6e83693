/*
 * Blurs a 24-bit picture in place by averaging four neighbours per channel, without a copy of the
 * original, so what was already blurred feeds the pixels after it. The Gaussian blur is the split
 * blur run repeatedly, while the anti-alias passes leave the outermost pixels alone.
 */
#include <vector>

#include "adjust/EffectRows.h"
#include "adjust/NeighbourhoodEffects.h"

namespace colvarin {

namespace {

// A corner coordinate: below 0 it falls back on the pixel's own, at or past the
// size it mirrors to Size - Own, kept inside the picture.
int Corner(int Coordinate, int Own, int Size) {
  if (Coordinate < 0) return Own;
  // With Size 10, Own 8 and distance 3, coordinate 11 becomes 2; Own 0 would give 10, one past the
  // end, hence the cap at 9.
  if (Coordinate >= Size) return Size - Own <= Size - 1 ? Size - Own : Size - 1;
  return Coordinate;
}

}  // namespace

void SplitBlurEffect(TBitmap& Picture, int Distance) {
  const int w = Picture.Width(), h = Picture.Height();
  if (Distance <= 0 || w <= 0 || h <= 0) return;
  auto rows = RowPointers(Picture);
  std::vector<int> left(w), right(w);
  for (int x = 0; x < w; ++x) {
    // Tripled into byte offsets, as rows hold three bytes a pixel.
    left[x] = 3 * Corner(x - Distance, x, w);
    right[x] = 3 * Corner(x + Distance, x, w);
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* up = rows[Corner(y - Distance, y, h)];
    const uint8_t* down = rows[Corner(y + Distance, y, h)];
    uint8_t* row = rows[y];
    for (int x = 0; x < w; ++x) {
      const int l = left[x], r = right[x];
      for (int c = 0; c < 3; ++c)
        row[3 * x + c] = static_cast<uint8_t>((up[l + c] + up[r + c] + down[l + c] + down[r + c]) >> 2);
    }
  }
}

void GaussianBlurEffect(TBitmap& Picture, int Passes) {
  // The inclusive bound makes 0 passes still blur once.
  for (int i = 0; i <= Passes; ++i) SplitBlurEffect(Picture, 3);
}

void AntiAliasEffect(TBitmap& Picture, int Passes) {
  const int w = Picture.Width(), h = Picture.Height();
  if (w < 3 || h < 3) return;
  auto rows = RowPointers(Picture);
  for (int pass = 0; pass < Passes; ++pass) {
    for (int y = 1; y < h - 1; ++y) {
      const uint8_t* up = rows[y - 1];
      const uint8_t* down = rows[y + 1];
      uint8_t* row = rows[y];
      for (int i = 3; i < 3 * (w - 1); ++i)
        row[i] = static_cast<uint8_t>((up[i] + down[i] + row[i - 3] + row[i + 3]) >> 2);
    }
  }
}

}  // namespace colvarin
