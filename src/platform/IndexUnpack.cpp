/*
 * Spreads packed indices into one byte each; the template fixes the width, so its shifts and mask
 * are constants.
 */
#include "platform/IndexUnpack.h"

#include <algorithm>
#include <cstring>

namespace colvarin {

namespace {

template <int Bits>
size_t Unpack(std::span<const uint8_t> Packed, std::span<uint8_t> Out) {
  constexpr int kPerByte = 8 / Bits;
  constexpr unsigned kMask = (1u << Bits) - 1;
  // The shorter side sets the limit, so neither span is overrun.
  const size_t count = std::min(Out.size(), Packed.size() * kPerByte);
  const uint8_t* in = Packed.data();
  uint8_t* out = Out.data();
  const size_t whole = count / kPerByte;
  for (size_t i = 0; i < whole; ++i) {
    const unsigned b = in[i];
    // High bits come first: at 2 bits, 0xE4 gives 3, 2, 1, 0.
    for (int k = 0; k < kPerByte; ++k) *out++ = static_cast<uint8_t>((b >> (8 - Bits * (k + 1))) & kMask);
  }
  const size_t rest = count - whole * kPerByte;
  // Ten 1-bit indices take two from in[1]; with no rest, that byte is not read.
  for (size_t k = 0; k < rest; ++k)
    *out++ = static_cast<uint8_t>((in[whole] >> (8 - Bits * static_cast<int>(k + 1))) & kMask);
  return count;
}

}  // namespace

size_t UnpackIndices(std::span<const uint8_t> Packed, int Bits, std::span<uint8_t> Out) {
  switch (Bits) {
    case 1: return Unpack<1>(Packed, Out);
    case 2: return Unpack<2>(Packed, Out);
    case 4: return Unpack<4>(Packed, Out);
    case 8: {
      const size_t count = std::min(Out.size(), Packed.size());
      // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
      if (count != 0) std::memcpy(Out.data(), Packed.data(), count);
      return count;
    }
    default: return 0;
  }
}

}  // namespace colvarin
