// The decompression decoders of the extra readers: packed bytes in, unpacked bytes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace colvarin {

struct TDecodeResult {
  size_t Consumed = 0;  // packed bytes read, so that a caller can step to the next row or strip
  size_t Produced = 0;  // output bytes made; the rest of the output is zero
};

// Each decoder reads only Source and writes only Dest. Output that would pass the end of
// Dest is dropped; output the packed data does not reach (short or truncated data) is
// zero, so a caller never sees stale memory.
class TDecoder {
public:
  virtual ~TDecoder() = default;
  virtual TDecodeResult Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) = 0;

protected:
  static TDecodeResult Finish(std::span<uint8_t> Dest, size_t Consumed, size_t Produced);
};

}  // namespace colvarin
