// What the converter prints for a file that failed.
#pragma once

#include <string>

#include "batch/FolderRun.h"

namespace colvarin {

// The file's error; a picture too large for GIF also learns the --scale that
// brings it under the limit (ScalePercent: the scale it was converted at).
std::string ConvertFailureMessage(const std::string& Error, int ScalePercent);

// The same for a job, with the system's reason when a system call failed (and
// the file it concerned, unless the message names it already).
std::string ConvertFailureMessage(const TConvertJob& Job, int ScalePercent);

}  // namespace colvarin
