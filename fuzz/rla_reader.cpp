// Feeds arbitrary bytes to the Wavefront RLA reader.
#include <cstddef>
#include <cstdint>

#include "GraphicFuzz.h"
#include "readers/RlaGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  colvarin::fuzz::LoadAndLook<colvarin::TRLAGraphic>(Data, Size);
  return 0;
}
