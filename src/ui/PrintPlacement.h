// Where a picture lands inside a printable picture element, in printer pixels.
#pragma once

#include "platform/Types.h"

namespace colvarin {

struct TPrintScale {
  int ScreenPixelsPerInch = 96;
  // Printer pixels per tenth of a millimetre, across and down.
  double PixelsPerTenthMmX = 0;
  double PixelsPerTenthMmY = 0;
};

// The element's size in screen pixels: pictures up to this size print at their
// natural size; larger ones shrink to fit the element.
constexpr int kElementScreenWidth = 640;
constexpr int kElementScreenHeight = 960;

// The rectangle the picture of Width x Height screen pixels is drawn into, inside
// Element (printer pixels). A natural-size picture may reach past a small element;
// the caller clips to Element.
TRect PlacePrintedPicture(const TRect& Element, int Width, int Height, const TPrintScale& Scale);

// Millimetres to printer pixels, to the nearest pixel.
int MmToPrinterPixels(double Millimetres, double PixelsPerTenthMm);

}  // namespace colvarin
