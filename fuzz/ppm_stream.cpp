// Feeds arbitrary bytes to the reader of pixel maps that follow one another on a stream.
#include <cstddef>
#include <cstdint>

#include "batch/PpmStream.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  colvarin::TSpanStream stream({Data, Size});
  colvarin::TPpmStream reader(stream);
  try {
    if (reader.StartsWith("GIF")) {
      if (reader.Rest().size() != Size) __builtin_trap();
      return 0;
    }
    while (std::unique_ptr<colvarin::TBitmap> picture = reader.Next())
      if (picture->PixelFormat() != colvarin::pf24bit || picture->Empty()) __builtin_trap();
  } catch (const colvarin::Exception&) {
  }
  return 0;
}
