// The fixed palettes of the reduction methods. Each call makes a new palette
// that the caller owns.
#pragma once

#include "platform/Palette.h"

namespace colvarin {

// Entry 36 i + 6 j + k = (51 i, 51 j, 51 k) for i, j, k in 0..5.
TPaletteHandle WebPalette216();
// Entry i = (i, i, i).
TPaletteHandle GrayPalette256();
// Black, white.
TPaletteHandle BlackWhitePalette();
// Greys 0x00, 0x80, 0xC0, 0xFF.
TPaletteHandle SystemGray4Palette();
// The display's 256-colour halftone palette.
TPaletteHandle HalftonePalette();
// The 20 system colours of the stock default palette.
TPaletteHandle SystemPalette20();

}  // namespace colvarin
