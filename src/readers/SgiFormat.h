// The SGI image header as stored: 512 bytes, big-endian, of which the first twelve are read.
#pragma once

#include <cstdint>
#include <span>

namespace colvarin {

inline constexpr uint16_t kSGIMagic = 474;

struct TSGIHeader {
  uint16_t Magic = 0;
  uint8_t Storage = 0;          // 1: run-length
  uint8_t BytesPerChannel = 0;  // 1 or 2
  uint16_t Dimension = 0;       // not used: the z size gives the channels
  uint16_t XSize = 0, YSize = 0, ZSize = 0;

  static constexpr int kSize = 512;
  void Read(std::span<const uint8_t, kSize> Bytes);
};

}  // namespace colvarin
