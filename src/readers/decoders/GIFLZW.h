// LZW as GIF stores it: codes least significant bit first, starting one bit wider than the
// initial code size the picture gives.
#pragma once

#include "readers/decoders/Decoder.h"
#include "readers/decoders/LZWStringTable.h"

namespace colvarin {

inline constexpr const char* SGIFLZWInvalidCode = "GIF LZW: invalid opcode.";

class TGIFLZW : public TDecoder {
public:
  explicit TGIFLZW(int InitialCodeSize = 8) : InitialCodeSize_(InitialCodeSize) {}
  // The byte that precedes a GIF picture's data: 1 to 8.
  void SetInitialCodeSize(int Size) { InitialCodeSize_ = Size; }
  int InitialCodeSize() const { return InitialCodeSize_; }

  // Decodes the picture's data, its sub-blocks already joined. A code beyond the table, or
  // an initial code size outside 1 to 8, raises Exception(SGIFLZWInvalidCode).
  TDecodeResult Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) override;

private:
  int InitialCodeSize_;
  TLZWStringTable Table_;
};

}  // namespace colvarin
