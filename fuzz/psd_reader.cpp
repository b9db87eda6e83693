// Feeds arbitrary bytes to the Photoshop reader.
#include <cstddef>
#include <cstdint>

#include "GraphicFuzz.h"
#include "readers/PsdGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  colvarin::fuzz::LoadAndLook<colvarin::TPSDGraphic>(Data, Size);
  return 0;
}
