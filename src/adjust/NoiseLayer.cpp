/*
 * Fills a bitmap with random bytes from the caller's generator, advancing it with every draw.
 */
#include "adjust/NoiseLayer.h"

namespace colvarin {

namespace {

uint8_t Draw(int Level, TNoiseRandom& Random) {
  // Level 100 gives -50 to 49, so half the draws are clamped to 0 and the noise never darkens.
  const int v = Random.Below(Level) - Level / 2;
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

void FillNoise(TBitmap& Noise, int Level, bool Mono, TNoiseRandom& Random) {
  const int w = Noise.Width();
  for (int y = 0; y < Noise.Height(); ++y) {
    uint8_t* p = Noise.ScanLine(y);
    for (int x = 0; x < w; ++x, p += 3) {
      if (Mono) {
        p[0] = p[1] = p[2] = Draw(Level, Random);
      } else {
        p[2] = Draw(Level, Random);
        p[1] = Draw(Level, Random);
        p[0] = Draw(Level, Random);
      }
    }
  }
}

}  // namespace colvarin
