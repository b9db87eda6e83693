/*
 * Fills the picture registries with the built-in graphic classes, in three steps that can be
 * called separately. Order matters where extensions collide, because the lookup prefers the latest
 * entry. Calling a step twice adds its entries again.
 */
#include "platform/PlatformRegistration.h"

#include "platform/Bitmap.h"
#include "platform/Icon.h"
#include "platform/JPEGImage.h"
#include "platform/Metafile.h"
#include "platform/OleGraphic.h"
#include "platform/Picture.h"

namespace colvarin {

void RegisterPlatformGraphics() {
  const TGraphicClass metafile = GraphicClassOf<TMetafile>("TMetafile");
  TPicture::RegisterFileFormat("wmf", "Métafichiers", metafile);
  TPicture::RegisterFileFormat("emf", "Métafichiers améliorés", metafile);
  TPicture::RegisterFileFormat("ico", "Icônes", GraphicClassOf<TIcon>("TIcon"));
  const TGraphicClass bitmap = GraphicClassOf<TBitmap>("TBitmap");
  TPicture::RegisterFileFormat("bmp", "Bitmaps", bitmap);
  TPicture::RegisterClipboardFormat(CF_BITMAP, bitmap);
}

void RegisterJPEGImage() {
  const TGraphicClass jpeg = GraphicClassOf<TJPEGImage>("TJPEGImage");
  TPicture::RegisterFileFormat("jpeg", "Fichier image JPEG", jpeg);
  TPicture::RegisterFileFormat("jpg", "Fichier image JPEG", jpeg);
}

void RegisterOleGraphic() {
  // FileExtension returns an empty string for a name without a dot, so such files are loaded
  // through this entry.
  TPicture::RegisterFileFormat("", "Image du système", GraphicClassOf<TOleGraphic>("TOleGraphic"));
}

}  // namespace colvarin
