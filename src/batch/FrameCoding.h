// One picture of an animation as the frame that shows it over the one before: the
// rectangle of the pixels that changed, with the still pixels in it transparent, on
// a colour table of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "gif/GIFColorMap.h"
#include "gif/GIFTypes.h"
#include "platform/Bitmap.h"
#include "platform/Types.h"

namespace colvarin {

struct TFrameCodes {
  TRect Bounds{};                   // on the screen
  std::vector<TGIFColor> Colours;   // the frame's colour table; empty: the shared one
  std::vector<uint8_t> Indices;     // Bounds' width x height, rows top to bottom
  int Transparent = -1;             // the index of the still pixels, or -1
  bool Exact = false;               // every pixel keeps its colour
};

inline int SquaredDistance(const TGIFColor& A, const TGIFColor& B) {
  const int r = A.Red - B.Red, g = A.Green - B.Green, b = A.Blue - B.Blue;
  return r * r + g * g + b * b;
}

// Picture and Previous (when there is one) are 24-bit bitmaps of the same size. A
// pixel equal to the one before is still: it shows through, so it never flickers
// with the dither of the pixels around it. The changed pixels keep their exact
// colours when there are few enough; otherwise they get the best palette of the
// changed rectangle, mapped with Dither. A picture equal to the one before gives a
// single transparent pixel, which still carries the frame's delay.
TFrameCodes CodeFrame(const TBitmap& Picture, const TBitmap* Previous, TDitherKind Dither);


}  // namespace colvarin
