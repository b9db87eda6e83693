// The converter's best palette: the picture's colours split into boxes of least
// variance, refined by k-means until it stops gaining, and the reduction onto it.
#pragma once

#include <memory>

#include "gif/TrueColorHistogram.h"
#include "gif/GIFTypes.h"
#include "platform/Bitmap.h"
#include "platform/Palette.h"

namespace colvarin {

// Most passes of k-means after the split; each moves every colour to the mean of
// the picture colours nearest to it. They stop earlier once a pass gains nothing.
inline constexpr int kBestPalettePasses = 64;

// Up to Colors (1 to 256) colours for what the histogram counted: exactly its colours
// when there are no more, none for an empty histogram.
TPaletteHandle BestPaletteFromHistogram(const TTrueColorHistogram& Histogram, int Passes = kBestPalettePasses,
                                        int Colors = 256);

// The same for a bitmap, which is converted to 24 bits in place.
TPaletteHandle BestPaletteForBitmap(TBitmap& Bitmap, int Passes = kBestPalettePasses);

// The bitmap (converted to 24 bits in place) as an 8-bit bitmap on its best
// palette, each pixel mapped to its exactly nearest colour with the dither kind.
std::unique_ptr<TBitmap> ReduceToBestPalette(TBitmap& Bitmap, TDitherKind Dither);

}  // namespace colvarin
