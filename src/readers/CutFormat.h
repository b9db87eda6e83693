// The Dr. Halo picture header as stored: width, height and a reserved word, little-endian.
#pragma once

#include <cstdint>
#include <span>

namespace colvarin {

struct TCUTHeader {
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint16_t Reserved = 0;  // not used

  static constexpr int kSize = 6;
  void Read(std::span<const uint8_t, kSize> Bytes);
};

}  // namespace colvarin
