// Feeds arbitrary packed data to the TIFF LZW decoder; the first two bytes give the output size.
#include "DecoderFuzz.h"
#include "readers/decoders/TIFFLZW.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  colvarin::TTIFFLZW decoder;
  colvarin::fuzz::DecodeOnce(decoder, Data, Size);
  return 0;
}
