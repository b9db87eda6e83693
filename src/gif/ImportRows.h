// Row importers: fill a frame's pixels and local colour map from the rows of
// a 1-, 4-, 8- or 24-bit bitmap, top row first, one byte per pixel.
#pragma once

#include <functional>

#include "gif/DIB.h"

namespace colvarin {

class TGIFSubImage;

// Called before each row with the row's number.
using TRowProgress = std::function<void(int Row)>;

// The local map becomes the bitmap's colour table; 8 pixels a byte, most significant bit first.
void ImportRows1(TGIFSubImage& Frame, TDIBReader& Reader, const TRowProgress& Progress);
// The local map becomes the bitmap's colour table; 2 pixels a byte, high nibble first.
void ImportRows4(TGIFSubImage& Frame, TDIBReader& Reader, const TRowProgress& Progress);
// The local map becomes the bitmap's colour table; rows are copied as they are.
void ImportRows8(TGIFSubImage& Frame, TDIBReader& Reader, const TRowProgress& Progress);
// The local map collects the distinct colours in order of first appearance;
// a 257th colour raises "Color table overflow".
void ImportRows24(TGIFSubImage& Frame, TDIBReader& Reader, const TRowProgress& Progress);

}  // namespace colvarin
