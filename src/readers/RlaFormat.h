// The Wavefront RLA header as stored: 740 bytes, big-endian; the reader needs the active
// window and the channel counts.
#pragma once

#include <cstdint>
#include <span>

namespace colvarin {

struct TRLAHeader {
  int16_t WindowLeft = 0, WindowRight = 0, WindowBottom = 0, WindowTop = 0;
  int16_t ActiveLeft = 0, ActiveRight = 0, ActiveBottom = 0, ActiveTop = 0;
  int16_t Frame = 0;
  int16_t StorageType = 0;
  int16_t ColourChannels = 0;
  int16_t MatteChannels = 0;

  static constexpr int kSize = 740;
  void Read(std::span<const uint8_t, kSize> Bytes);
};

}  // namespace colvarin
