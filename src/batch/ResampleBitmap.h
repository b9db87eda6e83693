// Box-filter scaling of a 24-bit bitmap.
#pragma once

#include "platform/Bitmap.h"

namespace colvarin {

// The target size for a scale factor: nearest(Scale * size), ties to even, at least 1.
int ScaledSize(int Size, double Scale);

// Makes Target (pf24bit) Scale times the size of Source. With d = source size /
// target size on each axis, target index k averages the source indexes from
// nearest(k * d) to nearest((k + 1) * d) - 1 (at least one, inside the picture),
// per channel with 64-bit sums and truncating division; so a scale of 1 copies.
// Source is read in any format and left as it is.
void ResampleBitmap(const TBitmap& Source, TBitmap& Target, double Scale);

}  // namespace colvarin
