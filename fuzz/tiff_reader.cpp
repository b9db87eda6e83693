// Feeds arbitrary bytes to the TIFF reader.
#include <cstddef>
#include <cstdint>

#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "readers/TiffGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  TSpanStream stream({Data, Size});
  TTIFFGraphic picture;
  // A rejected file raises an Exception and ends the run normally; anything else thrown escapes
  // and counts as a crash.
  try {
    picture.LoadFromStream(stream);
  } catch (const Exception&) {
  }
  return 0;
}
