// Row decoding and encoding between any pixel format and blue-green-red triples,
// shared by format conversion and the canvas.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Bitmap.h"
#include "platform/Palette.h"

namespace colvarin {

// Nearest palette entry with a direct-mapped cache of exact colours, so pictures
// with few colours cost one table read per pixel and the answer stays exact.
class TNearestColorCache {
public:
  // KeepBlackAlone: only black itself maps to a black entry 0, so that masks
  // converted to 8 bits keep index 0 for black and nothing else.
  explicit TNearestColorCache(const TPalette& Palette, bool KeepBlackAlone = false)
      : Palette_(Palette), KeepBlackAlone_(KeepBlackAlone && Palette.Count() > 1 && Palette.ColorOf(0) == 0) {
    Keys_.fill(kEmpty);
  }
  uint8_t Index(uint8_t R, uint8_t G, uint8_t B) {
    const uint32_t rgb = static_cast<uint32_t>(R) | (static_cast<uint32_t>(G) << 8) | (static_cast<uint32_t>(B) << 16);
    const uint32_t slot = (R >> 3) | ((G >> 3) << 5) | ((B >> 3) << 10);
    if (Keys_[slot] != rgb) {
      Keys_[slot] = rgb;
      int index = Palette_.NearestIndex(R, G, B);
      if (index == 0 && KeepBlackAlone_ && rgb != 0) index = Palette_.NearestIndex(R, G, B, 1);
      Values_[slot] = static_cast<uint8_t>(index);
    }
    return Values_[slot];
  }

private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  const TPalette& Palette_;
  bool KeepBlackAlone_;
  std::array<uint32_t, 32768> Keys_;
  std::array<uint8_t, 32768> Values_{};
};

// Decodes Count pixels starting at pixel X of Row into Bgr (3 bytes a pixel).
void DecodeRow(const uint8_t* Row, int X, int Count, TPixelFormat Format, const TPalette& Palette, uint8_t* Bgr);
// Encodes Count pixels into Row from pixel X on; indexed formats use Cache.
void EncodeRow(const uint8_t* Bgr, int X, int Count, TPixelFormat Format, TNearestColorCache* Cache, uint8_t* Row);

}  // namespace colvarin
