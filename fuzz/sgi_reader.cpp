// Feeds arbitrary bytes to the SGI reader.
#include <cstddef>
#include <cstdint>

#include "GraphicFuzz.h"
#include "readers/SgiGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  colvarin::fuzz::LoadAndLook<colvarin::TSGIGraphic>(Data, Size);
  return 0;
}
