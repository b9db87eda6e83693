// The shared body of the decoder fuzz entries: the first two bytes give the output size, the
// rest is the packed data, copied into a buffer of exactly its size so that the sanitizer sees
// any read past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Exceptions.h"
#include "readers/decoders/Decoder.h"

namespace colvarin::fuzz {

inline void DecodeOnce(TDecoder& Decoder, const uint8_t* Data, size_t Size) {
  if (Size < 2) return;
  const size_t outSize = static_cast<size_t>(Data[0]) << 8 | Data[1];
  const std::vector<uint8_t> packed(Data + 2, Data + Size);
  std::vector<uint8_t> out(outSize);
  try {
    const TDecodeResult r = Decoder.Decode(packed, out);
    if (r.Produced > out.size() || r.Consumed > packed.size()) __builtin_trap();
  } catch (const Exception&) {
  }
}

}  // namespace colvarin::fuzz
