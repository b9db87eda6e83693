// Writing a file so that it never exists half-written: the data goes to a
// temporary file beside the destination, which replaces the destination only
// once it is complete and on the disk.
#pragma once

#include <functional>
#include <string>

#include "platform/Stream.h"

namespace colvarin {

// Calls Write with a stream on a temporary file in the destination's folder and,
// when it returns, moves that file over FileName. When Write raises or the file
// cannot be completed, the temporary file is removed, an existing file of that
// name stays as it was, and the error passes on (EFCreateError when the
// temporary file cannot be made, EWriteError when the data cannot be stored).
// An existing FileName that cannot be written (no write permission) is left
// alone: EFCreateError before anything is written.
void SaveFileAtomically(const std::string& FileName, const std::function<void(TStream&)>& Write);

}  // namespace colvarin
