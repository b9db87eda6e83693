/*
 * Zeroes Dest from Produced onwards and returns both counts; Produced must not exceed Dest's size.
 */
#include "readers/decoders/Decoder.h"

#include <algorithm>

namespace colvarin {

TDecodeResult TDecoder::Finish(std::span<uint8_t> Dest, size_t Consumed, size_t Produced) {
  std::fill(Dest.begin() + static_cast<std::ptrdiff_t>(Produced), Dest.end(), uint8_t{0});
  return {Consumed, Produced};
}

}  // namespace colvarin
