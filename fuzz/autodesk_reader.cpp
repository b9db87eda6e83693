// Feeds arbitrary bytes to the Autodesk reader.
#include <cstddef>
#include <cstdint>

#include "GraphicFuzz.h"
#include "readers/AutodeskGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  colvarin::fuzz::LoadAndLook<colvarin::TAutodeskGraphic>(Data, Size);
  return 0;
}
