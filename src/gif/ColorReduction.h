// Colour reduction: choosing a palette for a true-colour picture and mapping
// its pixels onto it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "gif/ColorLookup.h"
#include "gif/DIB.h"
#include "gif/FrameEncoding.h"
#include "gif/GIFTypes.h"
#include "platform/Bitmap.h"
#include "platform/Palette.h"

namespace colvarin {

// Octree palette of a 24-bit reader's picture. With system colours the palette
// has 256 entries: the ten low system colours at 0-9, the ten high ones at
// 246-255 and at most 236 picture colours from 10 on (black where the picture
// gave fewer). Without, it holds the collected colours only (at most Colors).
// Threads bounds the threads of the quantizer (0: one per core).
TPaletteHandle BuildOctreePalette(TDIBReader& Reader, int Colors, int TreeDepth, bool WithSystemColors,
                                  int Threads = 0);
// The same for a bitmap, which is converted to 24 bits in place.
TPaletteHandle OctreePaletteForBitmap(TBitmap& Bitmap, int Colors, int TreeDepth, bool WithSystemColors);

// A new 8-bit bitmap whose 256-entry colour table holds the method's palette,
// or a 24-bit copy for rdNone. Bitmap is converted to 24 bits in place (except
// for rdNone). Palette serves rdGivenPalette, Bits (1 to 8) rdOctree. An
// unknown method or dither kind, or a palette without colours, gives an empty
// bitmap.
std::unique_ptr<TBitmap> ReduceBitmapColors(TBitmap& Bitmap, TReductionMethod Method, TDitherKind Dither,
                                            const TPalette* Palette, int Bits);
// The same, handing each row of indexes to Rows as soon as it is final (not for
// rdNone). Rows hears RowsFinished before the result takes the rows over, or
// RowsAbandoned when the reduction fails or gives an empty bitmap.
std::unique_ptr<TBitmap> ReduceBitmapColors(TBitmap& Bitmap, TReductionMethod Method, TDitherKind Dither,
                                            const TPalette* Palette, int Bits, TReducedRowSink* Rows,
                                            int Threads = 0);

// Where ReduceBitmapToIndexes puts the reduced picture.
struct TIndexTarget {
  // Called once the palette is made, before the first row: the Width x Height
  // bytes of the indexes, rows top first without padding.
  std::function<std::span<uint8_t>()> Allocate;
  // Hears the rows as ReduceBitmapColors' Rows does.
  TReducedRowSink* Rows = nullptr;
  // Called with each row's number before the row is dithered.
  std::function<void(int Row)> Progress;
  // The bitmap's rows go back to the system once dithered, for a bitmap nobody
  // reads again: its picture and the indexes are then never held whole together.
  bool ReleaseSource = false;
};

// ReduceBitmapColors' reduction (any method but rdNone) written into the target's
// indexes instead of a new bitmap. Returns the colour table that bitmap would have
// (256 entries), or none, with nothing allocated, where it would be empty.
TPaletteHandle ReduceBitmapToIndexes(TBitmap& Bitmap, TReductionMethod Method, TDitherKind Dither,
                                     const TPalette* Palette, int Bits, const TIndexTarget& Target,
                                     int Threads = 0);

// Maps every pixel of a 24-bit reader's picture onto Palette through Lookup, with
// the engine of the dither kind: a new 8-bit bitmap whose colour table is the
// palette, or an empty one for an unknown kind. Rows as above.
std::unique_ptr<TBitmap> DitherOntoPalette(TDIBReader& Reader, const TPalette* Palette, TColorLookup& Lookup,
                                           TDitherKind Dither, TReducedRowSink* Rows = nullptr);

}  // namespace colvarin
