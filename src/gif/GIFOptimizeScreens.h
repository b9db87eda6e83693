// The optimisation of a whole animation from the screens it shows. Each frame is
// made again from the difference between its screen and what is left of the one
// before: only the rectangle that changes, after the disposal of the previous frame
// that leaves the least to redraw; its pixels transparent where they repeat what is
// below or opaque, its colours in the global table or in a local one of exactly the
// colours it draws, whichever compresses smaller, with the smallest code size. A frame
// whose plain form is smaller stays as it was.
#pragma once

#include "gif/GIFImage.h"

namespace colvarin {

// Lossy levels run from 0 (every pixel exact) to kMaxLossy.
inline constexpr int kMaxLossy = 200;

// The largest colour distance (ColourDistance) a pixel may be off at a lossy level.
int LossyBound(int Lossy);

// Replaces the frames of Picture by their optimised form when that is smaller than
// the picture as it is, and answers whether it did. With Lossy above 0 a pixel may
// take a colour within LossyBound(Lossy) of its own, and keep what the frame before
// left there when that is as close (within half of it where the picture changed),
// where this makes the codes longer. A picture that cannot be composed (a frame
// without colours or waiting for the user) is left alone.
bool OptimizeScreens(TGIFImage& Picture, int Lossy = 0);

}  // namespace colvarin
