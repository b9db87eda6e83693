// Feeds arbitrary packed data to the RLA run-length decoder; the first two bytes give the output size.
#include "DecoderFuzz.h"
#include "readers/decoders/RunLengthDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  colvarin::TRLADecoder decoder;
  colvarin::fuzz::DecodeOnce(decoder, Data, Size);
  return 0;
}
