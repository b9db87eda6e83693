#include "readers/decoders/GIFLZW.h"

#include "platform/Exceptions.h"
#include "readers/decoders/LZWDecode.h"

namespace colvarin {

TDecodeResult TGIFLZW::Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) {
  // Roots must be bytes, and the first width must leave room below 12 bits.
  if (InitialCodeSize_ < 1 || InitialCodeSize_ > 8) throw Exception(SGIFLZWInvalidCode);
  const TLZWFlavour gif{1 << InitialCodeSize_, InitialCodeSize_ + 1, false, SGIFLZWInvalidCode};
  const TDecodeResult r = LZWDecode<false>(Table_, gif, Source, Dest);
  return Finish(Dest, r.Consumed, r.Produced);
}

}  // namespace colvarin
