// The noise layer: per pixel three bytes that a rendering adds to the channels.
#pragma once

#include "adjust/NoiseRandom.h"
#include "platform/Bitmap.h"

namespace colvarin {

// Fills a pf24bit bitmap row by row from the top, pixels from the left, with
// ClampByte(random(Level) - Level div 2): three draws per pixel in the order red,
// green, blue, or with Mono one draw for all three.
void FillNoise(TBitmap& Noise, int Level, bool Mono, TNoiseRandom& Random);

}  // namespace colvarin
