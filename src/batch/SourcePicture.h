// Reading a picture file as the 24-bit source bitmap that the adjustments and
// the conversion work on.
#pragma once

#include <memory>
#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

// Any picture as a 24-bit bitmap of its size: an opaque bitmap is converted, every
// other picture (a transparent bitmap too) is drawn unscaled on a white 24-bit
// bitmap (transparent parts stay white; a picture of several frames gives its
// first). The one rule for the left pane, the GIF, the converter and the batch
// run, so all of them start from the same pixels.
std::unique_ptr<TBitmap> SourceBitmapOf(TGraphic& Picture);
// The same pixels, from a picture the caller gives up: a bitmap, a JPEG or an opaque
// 24-bit PNG hands its rows over instead of being copied.
std::unique_ptr<TBitmap> SourceBitmapOf(std::unique_ptr<TGraphic> Picture);

// Loads FileName with the picture class its extension selects, as the desktop
// program does, and returns its source bitmap. Errors of the reader pass on.
std::unique_ptr<TBitmap> LoadSourceBitmap(const std::string& FileName);

}  // namespace colvarin
