#include "readers/ReaderRegistration.h"

#include "platform/Picture.h"
#include "readers/PcxImage.h"
#include "readers/PngObject.h"
#include "readers/TargaGraphic.h"

namespace colvarin {

void RegisterPNGObject() {
  TPicture::RegisterFileFormat("png", "Portable Network Graphics", GraphicClassOf<TPNGObject>("TPNGObject"));
}

void RegisterTargaGraphic() {
  const TGraphicClass targa = GraphicClassOf<TTargaGraphic>("TTargaGraphic");
  for (const char* extension : {"win", "vst", "vda", "tga", "icb"})
    TPicture::RegisterFileFormat(extension, "Truevision images", targa);
}

void RegisterPCXImage() {
  const TGraphicClass pcx = GraphicClassOf<TPCXImage>("TPCXImage");
  TPicture::RegisterFileFormat("pcx", "PCX V3.0+ image", pcx);
  TPicture::RegisterClipboardFormat(CF_PCX(), pcx);
}

}  // namespace colvarin
