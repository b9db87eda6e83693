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

// The frames of GIF optimised at the smallest lossy level whose file holds at most
// MaxBytes. Raises Exception, naming the smallest size reached, when even the
// strongest level leaves it larger.
std::unique_ptr<TGIFImage> FitFrames(const TGIFImage& GIF, int64_t MaxBytes, TSizeChoice& Chosen);

// The GIF of Picture (made by Make at a scale in percent) that fits MaxBytes: at
// full size with the smallest lossy level that is enough; else at the largest scale
// that fits at the strongest level, then with the smallest level that still fits
// there. Raises Exception, naming the smallest size reached, when no scale fits.
std::unique_ptr<TGIFImage> FitPicture(TBitmap& Picture, int64_t MaxBytes,
                                      const std::function<std::unique_ptr<TGIFImage>(TBitmap&)>& Make,
                                      TSizeChoice& Chosen);

}  // namespace colvarin
