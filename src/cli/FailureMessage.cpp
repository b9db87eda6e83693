/*
 * Words the message for a file that failed. One form finds a too-large size in the error text and
 * appends a scale hint; the other builds on it and adds a job's system reason in brackets.
 */
#include "cli/FailureMessage.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "batch/ResampleBitmap.h"
#include "gif/GIFSizeLimit.h"

namespace colvarin {

std::string ConvertFailureMessage(const std::string& Error, int ScalePercent) {
  const std::optional<TGIFSize> size = TooLargeSizeOf(Error);
  if (!size) return Error;
  // The picture's side before scaling, as near as its scaled side tells.
  const double side = static_cast<double>(std::max(size->Width, size->Height)) * 100.0 / std::max(ScalePercent, 1);
  // A scaled side of 90000 at 150 percent gives 60000 here; the cap at 2e9 keeps the value within
  // int.
  const int original = static_cast<int>(std::min(std::round(side), 2e9));
  // The quotient is only a first guess, which the loop lowers until ScaledSize itself fits.
  int percent = static_cast<int>(std::floor(static_cast<double>(kGIFMaxSize) * 100.0 / original));
  while (percent > 0 && ScaledSize(original, percent / 100.0) > kGIFMaxSize) --percent;
  // Not even 1 percent fits, so there is no hint to give.
  if (percent < 1) return Error;
  return Error + "; --scale " + std::to_string(percent) + " or less brings it under the limit";
}

std::string ConvertFailureMessage(const TConvertJob& Job, int ScalePercent) {
  const std::string message = ConvertFailureMessage(Job.Error, ScalePercent);
  if (Job.SystemError == 0) return message;
  std::string reason = std::generic_category().message(Job.SystemError);
  if (!Job.FailedFile.empty() && Job.Error.find(Job.FailedFile) == std::string::npos)
    reason = Job.FailedFile + ": " + reason;
  return message + " (" + reason + ")";
}

}  // namespace colvarin
