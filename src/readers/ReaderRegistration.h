// Registration of the PNG, Targa and PCX picture classes, called by the start-up step in its order.
#pragma once

namespace colvarin {

// png: TPNGObject.
void RegisterPNGObject();
// win, vst, vda, tga, icb: TTargaGraphic.
void RegisterTargaGraphic();
// pcx: TPCXImage, and the "PCX Image" clipboard format.
void RegisterPCXImage();

}  // namespace colvarin
