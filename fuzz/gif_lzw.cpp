// Feeds arbitrary packed data to the GIF LZW decoder: the first byte is the initial code size
// (taken modulo 10, so that refused sizes come up too), the next two the output size.
#include "DecoderFuzz.h"
#include "readers/decoders/GIFLZW.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  colvarin::TGIFLZW decoder(Data[0] % 10);
  colvarin::fuzz::DecodeOnce(decoder, Data + 1, Size - 1);
  return 0;
}
