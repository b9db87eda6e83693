// A GIF made to fit a size (--max-size): the smallest lossy level that makes it
// fit, and only when the strongest is not enough, the smallest downscale.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "gif/GIFImage.h"
#include "platform/Bitmap.h"

namespace colvarin {

// What the search chose.
struct TSizeChoice {
  int Lossy = 0;
  int ScalePercent = 100;  // of the picture it was given
  int64_t Bytes = 0;
};

// The bytes SaveToStream writes for GIF.
int64_t GIFBytes(TGIFImage& GIF);

// The frames of Full optimised at the smallest lossy level whose file holds at most
// MaxBytes; when even the strongest level leaves it larger, the frames Scaled makes
// at the largest scale (in percent of Full) that fits at the strongest level, with the
// smallest level that still fits there. Raises Exception, naming the smallest size
// reached, when no scale fits.
std::unique_ptr<TGIFImage> FitScaled(const TGIFImage& Full, int64_t MaxBytes,
                                     const std::function<std::unique_ptr<TGIFImage>(int Percent)>& Scaled,
                                     TSizeChoice& Chosen);

// The GIF of Picture (made by Make) that fits MaxBytes, as FitScaled finds it, the
// picture scaled down by the box filter.
std::unique_ptr<TGIFImage> FitPicture(TBitmap& Picture, int64_t MaxBytes,
                                      const std::function<std::unique_ptr<TGIFImage>(TBitmap&)>& Make,
                                      TSizeChoice& Chosen);

}  // namespace colvarin
