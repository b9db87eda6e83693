#include "gif/GIFRegistration.h"

#include "gif/GIFImage.h"
#include "platform/Clipboard.h"
#include "platform/Picture.h"

namespace colvarin {

void RegisterGIFImage() {
  const TGraphicClass cls = GraphicClassOf<TGIFImage>("TGIFImage");
  TPicture::RegisterFileFormat("gif", sGIFImageFile, cls);
  TPicture::RegisterClipboardFormat(RegisterClipboardFormat(sGIFClipboardFormat), cls);
  // The screens of this platform are true colour.
  GIFModuleSettings().PaletteDisplay = false;
}

}  // namespace colvarin
