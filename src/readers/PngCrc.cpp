#include "readers/PngCrc.h"

#include <zlib.h>

#include <algorithm>

namespace colvarin {

// zlib's crc32 is the PNG standard's CRC with the complements inside it.
uint32_t PngCrcUpdate(uint32_t Crc, std::span<const uint8_t> Bytes) {
  uLong crc = ~Crc & 0xFFFFFFFFu;
  const uint8_t* p = Bytes.data();
  size_t left = Bytes.size();
  while (left > 0) {
    const auto n = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
    crc = crc32(crc, p, n);
    p += n;
    left -= n;
  }
  return ~static_cast<uint32_t>(crc);
}

uint32_t PngChunkCrc(std::span<const uint8_t> Type, std::span<const uint8_t> Data) {
  return PngCrcEnd(PngCrcUpdate(PngCrcUpdate(kPngCrcStart, Type), Data));
}

}  // namespace colvarin
