// Rows of packed colour indices (1, 2, 4 or 8 bits, the first pixel in the
// high bits of its byte), as BMP, PCX, TIFF, PNG and the GIF frames store them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace colvarin {

// Index X of a packed row; the byte holding it must lie inside Row.
inline unsigned IndexAt(std::span<const uint8_t> Row, size_t X, int Bits) {
  switch (Bits) {
    case 1: return (Row[X >> 3] >> (7 - (X & 7))) & 1u;
    case 2: return (Row[X >> 2] >> (6 - 2 * (X & 3))) & 3u;
    case 4: return (Row[X >> 1] >> ((X & 1) ? 0 : 4)) & 15u;
    default: return Row[X];
  }
}

// Sets index X of a packed row, leaving its neighbours in the byte alone.
inline void SetIndexAt(std::span<uint8_t> Row, size_t X, int Bits, unsigned Value) {
  switch (Bits) {
    case 1: {
      const auto bit = static_cast<uint8_t>(0x80u >> (X & 7));
      Row[X >> 3] = static_cast<uint8_t>((Value & 1u) ? (Row[X >> 3] | bit) : (Row[X >> 3] & ~bit));
      break;
    }
    case 2: {
      const unsigned shift = 6 - 2 * (X & 3);
      Row[X >> 2] = static_cast<uint8_t>((Row[X >> 2] & ~(3u << shift)) | ((Value & 3u) << shift));
      break;
    }
    case 4: {
      const unsigned shift = (X & 1) ? 0 : 4;
      Row[X >> 1] = static_cast<uint8_t>((Row[X >> 1] & ~(15u << shift)) | ((Value & 15u) << shift));
      break;
    }
    default: Row[X] = static_cast<uint8_t>(Value); break;
  }
}

// Bytes that Count packed indices of Bits bits take.
constexpr size_t PackedBytes(size_t Count, int Bits) { return (Count * static_cast<size_t>(Bits) + 7) / 8; }

// Unpacks indices from Packed into Out, one byte each, until Out is full or Packed
// runs out; returns how many were written. Bits other than 1, 2, 4, 8 unpack nothing.
size_t UnpackIndices(std::span<const uint8_t> Packed, int Bits, std::span<uint8_t> Out);

}  // namespace colvarin
