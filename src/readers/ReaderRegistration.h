// Registration of the reader classes, called by the start-up step in its order.
#pragma once

#include <vector>

#include "platform/Picture.h"

namespace colvarin {

// One line of the extra readers' table.
struct TReaderFormat {
  const char* Extension;
  const char* Description;
  TGraphicClass GraphicClass;
};

// png: TPNGObject.
void RegisterPNGObject();

// The extra format readers (Targa, TIFF and the rarer formats), in their
// registration order: the order decides which class serves an extension that a
// later step registers too.
std::vector<TReaderFormat> ExtraReaderFormats();
void RegisterExtraReaders();
// Unregisters every class of the extra readers; the platform's TBitmap, which
// the table also names, keeps its extensions.
void UnregisterExtraReaders();

// pcx: TPCXImage, and the "PCX Image" clipboard format.
void RegisterPCXImage();

}  // namespace colvarin
