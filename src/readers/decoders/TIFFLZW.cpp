/*
 * Decodes a TIFF LZW strip by running the shared LZWDecode with TIFF's settings and passing its
 * counts to Finish.
 */
#include "readers/decoders/TIFFLZW.h"

#include "readers/decoders/LZWDecode.h"

namespace colvarin {

TDecodeResult TTIFFLZW::Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) {
  static constexpr TLZWFlavour kTiff{256, 9, true, STIFFLZWInvalidCode};
  const TDecodeResult r = LZWDecode<true>(Table_, kTiff, Source, Dest);
  return Finish(Dest, r.Consumed, r.Produced);
}

}  // namespace colvarin
