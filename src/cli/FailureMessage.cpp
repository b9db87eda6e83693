/*
 * Adds a hint to a "too large" error by working back from the refused size to the largest whole
 * percentage that fits. Errors that carry no size pass through unchanged.
 */
#include "cli/FailureMessage.h"

#include <algorithm>
#include <cmath>

#include "batch/ResampleBitmap.h"
#include "gif/GIFSizeLimit.h"

namespace colvarin {

std::string ConvertFailureMessage(const std::string& Error, int ScalePercent) {
  const std::optional<TGIFSize> size = TooLargeSizeOf(Error);
  if (!size) return Error;
  // The picture's side before scaling, as near as its scaled side tells.
  const double side = static_cast<double>(std::max(size->Width, size->Height)) * 100.0 / std::max(ScalePercent, 1);
  // A scaled side of 30000 at 50 percent gives 60000; the 2e9 cap keeps the cast within int.
  const int original = static_cast<int>(std::min(std::round(side), 2e9));
  int percent = static_cast<int>(std::floor(static_cast<double>(kGIFMaxSize) * 100.0 / original));
  while (percent > 0 && ScaledSize(original, percent / 100.0) > kGIFMaxSize) --percent;
  // Not even 1 percent would fit, so there is no scale to suggest.
  if (percent < 1) return Error;
  return Error + "; --scale " + std::to_string(percent) + " or less brings it under the limit";
}

}  // namespace colvarin
