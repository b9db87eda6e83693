// Feeds arbitrary bytes to the PNG reader, then draws and assigns what it read.
#include <cstddef>
#include <cstdint>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "readers/PngObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  TSpanStream stream({Data, Size});
  TPNGObject picture;
  try {
    picture.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  try {
    TBitmap target(16, 16, pf24bit);
    picture.Draw(target.Canvas(), Bounds(0, 0, 16, 16));
    picture.Draw(target.Canvas(), Rect(9, 9, 2, 3));
    TBitmap copy;
    copy.Assign(&picture);
  } catch (const Exception&) {
  }
  return 0;
}
