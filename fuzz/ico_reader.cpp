// Any bytes given to the icon reader end in an icon or a platform exception;
// a loaded icon draws, saves and reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  TSpanStream stream({Data, Size});
  TIcon icon;
  try {
    icon.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  TBitmap target(16, 16, pf24bit);
  icon.Draw(target.Canvas(), Rect(0, 0, 16, 16));
  TMemoryStream saved;
  icon.SaveToStream(saved);
  saved.SetPosition(0);
  TIcon back;
  back.LoadFromStream(saved);  // what we write must read back
  if (back.Width() != icon.Width() || back.Height() != icon.Height()) std::abort();
  return 0;
}
