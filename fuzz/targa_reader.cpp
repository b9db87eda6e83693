// Feeds arbitrary bytes to both Targa readers; the batch window's reader must never raise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Exceptions.h"
#include "readers/Targa.h"
#include "readers/TargaGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  {
    TSpanStream stream({Data, Size});
    TTarga targa;
    try {
      targa.LoadFromStream(stream);
    } catch (...) {
      std::abort();
    }
  }
  TSpanStream stream({Data, Size});
  TTargaGraphic graphic;
  try {
    graphic.LoadFromStream(stream);
  } catch (const Exception&) {
  }
  return 0;
}
