/*
 * Converts millimetres to printer pixels and centres a picture in its element, at natural size or
 * fitted to the box.
 */
#include "ui/PrintPlacement.h"

#include <cmath>

namespace colvarin {

namespace {

// Nearest integer, ties to even (the default rounding mode).
int Nearest(double Value) { return static_cast<int>(std::nearbyint(Value)); }

}  // namespace

int MmToPrinterPixels(double Millimetres, double PixelsPerTenthMm) { return Nearest(Millimetres * 10 * PixelsPerTenthMm); }

TRect PlacePrintedPicture(const TRect& Element, int Width, int Height, const TPrintScale& Scale) {
  const int boxWidth = Element.Width();
  const int boxHeight = Element.Height();
  // Also keeps the divisions by Width and Height below from dividing by zero.
  if (Width <= 0 || Height <= 0) return Element;
  if (Width <= kElementScreenWidth && Height <= kElementScreenHeight) {
    const double ppi = Scale.ScreenPixelsPerInch > 0 ? Scale.ScreenPixelsPerInch : 96;
    // An inch is 254 tenths of a millimetre: 96 pixels at 96 per inch, with 10 printer pixels per
    // tenth, print 2540 wide.
    const int printedWidth = Nearest(Width / ppi * 254 * Scale.PixelsPerTenthMmX);
    const int printedHeight = Nearest(Height / ppi * 254 * Scale.PixelsPerTenthMmY);
    // Negative offsets are normal here: a picture larger than the element overhangs it on both
    // sides.
    const int left = Element.Left + (boxWidth - printedWidth) / 2;
    const int top = Element.Top + (boxHeight - printedHeight) / 2;
    return Bounds(left, top, printedWidth, printedHeight);
  }
  // Shrink to fit, proportions kept, centred along the other side.
  if (static_cast<double>(Width) / boxWidth > static_cast<double>(Height) / boxHeight) {
    // A 2000 x 1000 picture in a 1000 x 1000 box becomes 500 high, 250 below the top.
    const int fitted = static_cast<int>(static_cast<int64_t>(boxWidth) * Height / Width);
    return Bounds(Element.Left, Element.Top + (boxHeight - fitted) / 2, boxWidth, fitted);
  }
  const int fitted = static_cast<int>(static_cast<int64_t>(boxHeight) * Width / Height);
  return Bounds(Element.Left + (boxWidth - fitted) / 2, Element.Top, fitted, boxHeight);
}

}  // namespace colvarin
