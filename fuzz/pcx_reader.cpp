// Feeds arbitrary bytes to the PCX reader and writes back what it decoded.
#include <cstddef>
#include <cstdint>

#include "platform/Exceptions.h"
#include "readers/PcxImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  TSpanStream stream({Data, Size});
  TPCXImage picture;
  try {
    picture.LoadFromStream(stream);
    if (!picture.Empty()) {
      TMemoryStream out;
      picture.SaveToStream(out);
    }
  } catch (const Exception&) {
  }
  return 0;
}
