// Feeds arbitrary bytes to the pcc/scr PCX reader.
#include <cstddef>
#include <cstdint>

#include "GraphicFuzz.h"
#include "readers/PcxGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  colvarin::fuzz::LoadAndLook<colvarin::TPCXGraphic>(Data, Size);
  return 0;
}
