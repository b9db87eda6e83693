#include "readers/PngCrc.h"

#include <array>

namespace colvarin {

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t PngCrcUpdate(uint32_t Crc, std::span<const uint8_t> Bytes) {
  for (const uint8_t b : Bytes) Crc = kTable[(Crc ^ b) & 0xFF] ^ (Crc >> 8);
  return Crc;
}

uint32_t PngChunkCrc(std::span<const uint8_t> Type, std::span<const uint8_t> Data) {
  return PngCrcEnd(PngCrcUpdate(PngCrcUpdate(kPngCrcStart, Type), Data));
}

}  // namespace colvarin
