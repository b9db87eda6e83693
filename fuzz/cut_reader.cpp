// Feeds arbitrary bytes to the Dr. Halo reader: the first byte says how long the palette
// file is, that many bytes become it, and the rest is the picture.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "GraphicFuzz.h"
#include "readers/CutGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  if (Size == 0) return 0;
  // Palette files of up to four blocks, as long as the fuzzer makes them.
  const size_t palette = std::min<size_t>(Size - 1, size_t{Data[0]} * 8);
  static const std::string name = "/tmp/fuzz_cut_" + std::to_string(getpid()) + ".pal";
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fwrite(Data + 1, 1, palette, f);
    std::fclose(f);
  }
  TCUTGraphic picture;
  picture.SetPaletteFileName(name);
  fuzz::LoadAndLook(Data + 1 + palette, Size - 1 - palette, picture);
  return 0;
}
