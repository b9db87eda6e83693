// Feeds arbitrary bytes to the extra readers' GIF reader.
#include <cstddef>
#include <cstdint>

#include "GraphicFuzz.h"
#include "readers/GifGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  colvarin::fuzz::LoadAndLook<colvarin::TGIFGraphic>(Data, Size);
  return 0;
}
