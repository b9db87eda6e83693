// What the converter prints for a file that failed.
#pragma once

#include <string>

namespace colvarin {

// The file's error; a picture too large for GIF also learns the --scale that
// brings it under the limit (ScalePercent: the scale it was converted at).
std::string ConvertFailureMessage(const std::string& Error, int ScalePercent);

}  // namespace colvarin
