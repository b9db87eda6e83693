// The Autodesk animator picture header as stored: 32 bytes, little-endian.
#pragma once

#include <cstdint>
#include <span>

namespace colvarin {

inline constexpr uint16_t kAutodeskOldStyleMagic = 0x9119;

struct TAutodeskHeader {
  uint16_t Magic = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  // Origin, depth, compression and sizes follow; the old style pictures do not need them.

  static constexpr int kSize = 32;
  void Read(std::span<const uint8_t, kSize> Bytes);
};

}  // namespace colvarin
