// Any bytes given to the JPEG picture end in a picture or an EJPEG / out-of-memory exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Bitmap.h"
#include "platform/Exceptions.h"
#include "platform/JPEGImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  TSpanStream stream({Data, Size});
  TJPEGImage jpeg;
  try {
    jpeg.LoadFromStream(stream);
  } catch (const EJPEG&) {
    return 0;
  } catch (const EOutOfMemory&) {
    return 0;
  }
  if (jpeg.Bitmap().PixelFormat() != pf24bit || jpeg.Bitmap().Width() != jpeg.Width()) std::abort();
  return 0;
}
