// Registration of the platform's own picture classes, called by the start-up step in its order.
#pragma once

namespace colvarin {

// wmf, emf: TMetafile; ico: TIcon; bmp: TBitmap; and the bitmap clipboard format.
void RegisterPlatformGraphics();
// jpeg, jpg: TJPEGImage.
void RegisterJPEGImage();
// The empty extension: TOleGraphic.
void RegisterOleGraphic();

}  // namespace colvarin
