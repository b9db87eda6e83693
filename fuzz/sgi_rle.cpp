// Feeds arbitrary packed data to the SGI run-length decoder: the first byte's low bit picks
// 1- or 2-byte samples, the next two give the output size.
#include "DecoderFuzz.h"
#include "readers/decoders/RunLengthDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  colvarin::TSGIRLE decoder((Data[0] & 1) + 1);
  colvarin::fuzz::DecodeOnce(decoder, Data + 1, Size - 1);
  return 0;
}
