#include "core/PictureRegistration.h"

#include <mutex>

#include "gif/GIFRegistration.h"
#include "platform/PlatformRegistration.h"
#include "readers/ReaderRegistration.h"

namespace colvarin {

void RegisterPictureClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // 1. The platform's own classes: wmf, emf, ico, bmp.
    RegisterPlatformGraphics();
    // 2. PNG.
    RegisterPNGObject();
    // 3. JPEG.
    RegisterJPEGImage();
    // 4. The extra format readers; their own table keeps their order.
    RegisterExtraReaders();
    // 5. GIF, with its clipboard format.
    RegisterGIFImage();
    // 6. The system picture loader, for names without extension.
    RegisterOleGraphic();
    // 7. PCX, with its clipboard format.
    RegisterPCXImage();
  });
}

}  // namespace colvarin
