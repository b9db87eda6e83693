// LZW as TIFF stores it (compression 5): codes most significant bit first, the code width
// growing one code early (at 511, 1023 and 2047).
#pragma once

#include "readers/decoders/Decoder.h"
#include "readers/decoders/LZWStringTable.h"

namespace colvarin {

inline constexpr const char* STIFFLZWInvalidCode = "TIF LZW: invalid opcode.";

class TTIFFLZW : public TDecoder {
public:
  // Decodes one strip, which starts from a fresh table. A code beyond the table raises
  // Exception(STIFFLZWInvalidCode).
  TDecodeResult Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) override;

private:
  TLZWStringTable Table_;
};

}  // namespace colvarin
