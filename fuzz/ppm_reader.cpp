// Feeds arbitrary bytes to the portable map reader.
#include <cstddef>
#include <cstdint>

#include "GraphicFuzz.h"
#include "readers/PpmGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  colvarin::fuzz::LoadAndLook<colvarin::TPPMGraphic>(Data, Size);
  return 0;
}
