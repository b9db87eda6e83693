// The converter's best palette: the octree's colours refined by a few passes of
// k-means over the picture's colour histogram, and the reduction onto it.
#pragma once

#include <memory>

#include "gif/GIFTypes.h"
#include "platform/Bitmap.h"
#include "platform/Palette.h"

namespace colvarin {

// Passes of k-means that follow the octree; each moves every colour to the mean
// of the picture colours nearest to it.
inline constexpr int kBestPalettePasses = 48;

// Up to 256 colours for a bitmap (converted to 24 bits in place): the octree's palette (no system colours)
// with each colour moved, Passes times, to the mean of the histogram cells (64 a
// channel) whose mean is nearest to it.
TPaletteHandle BestPaletteForBitmap(TBitmap& Bitmap, int Passes = kBestPalettePasses);

// The bitmap (converted to 24 bits in place) as an 8-bit bitmap on its best
// palette, each pixel mapped to the nearest colour through the dither kind's engine.
std::unique_ptr<TBitmap> ReduceToBestPalette(TBitmap& Bitmap, TDitherKind Dither);

}  // namespace colvarin
