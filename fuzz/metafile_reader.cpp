// Any bytes given to the metafile reader end in a metafile or a platform exception,
// and any metafile it accepts plays to the end or raises one, inside its buffer.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Metafile.h"
#include "render/MetafilePlayer.h"
#include "render/RenderApplication.h"

// Fontconfig keeps caches for the process's life; the leak checker is told they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
  // Text needs Qt's font database, hence an application for the whole run. It is never
  // destroyed: at exit Qt's own statics go before ours, and its destructor would use them.
  static colvarin::TRenderApplication* const application =
      std::make_unique<colvarin::TRenderApplication>(*Argc, *Argv).release();
  (void)application;
  colvarin::InstallMetafilePlayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  TSpanStream stream({Data, Size});
  TMetafile metafile;
  try {
    metafile.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  // Played at its size, but no larger than 256 pixels a side, so each input stays quick.
  TBitmap bitmap(std::min(metafile.Width(), 256), std::min(metafile.Height(), 256), pf24bit);
  try {
    bitmap.Canvas().StretchDraw(Rect(0, 0, bitmap.Width(), bitmap.Height()), metafile);
  } catch (const Exception&) {
    return 0;
  }
  uint32_t sum = 0;
  for (int y = 0; y < bitmap.Height(); y += 3) sum += bitmap.Pixel(y % bitmap.Width(), y);
  return sum == 0xFFFFFFFFu ? 1 : 0;
}
