// The Photoshop file header as stored (big-endian), and the colour modes it names.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace colvarin {

enum TPSDMode : uint16_t { pmBitmap = 0, pmGrey = 1, pmIndexed = 2, pmRGB = 3, pmCMYK = 4, pmDuotone = 8, pmLab = 9 };

struct TPSDHeader {
  std::array<uint8_t, 4> Signature{};  // "8BPS"
  uint16_t Version = 0;                // not checked
  uint16_t Channels = 0;
  uint32_t Height = 0;
  uint32_t Width = 0;
  uint16_t Depth = 0;  // bits per channel
  uint16_t Mode = 0;   // TPSDMode

  static constexpr int kSize = 26;
  void Read(std::span<const uint8_t, kSize> Bytes);
};

}  // namespace colvarin
