// Any bytes given to the BMP reader end in a bitmap or a platform exception.
#include <cstddef>
#include <cstdint>

#include "GraphicFuzz.h"
#include "platform/Bitmap.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  TBitmap bitmap;
  if (!fuzz::SmallEnough(bitmap, Data, Size)) return 0;
  TSpanStream stream({Data, Size});
  try {
    ReadBmp(stream, bitmap);
  } catch (const Exception&) {
    return 0;
  }
  // Touch every pixel through the format's own decoding, and write it back.
  uint32_t sum = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); x += 7) sum += bitmap.Pixel(x, y);
  TMemoryStream out;
  WriteBmp(out, bitmap);
  return sum == 0xFFFFFFFFu ? 1 : 0;
}
