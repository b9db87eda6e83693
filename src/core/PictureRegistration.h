// The start-up step that registers every picture class and clipboard format.
#pragma once

namespace colvarin {

// Registers, once per process, every picture class with the picture container in
// the fixed order that decides which class serves an extension (the last one
// registered wins), then the clipboard formats. Both programs call it first.
void RegisterPictureClasses();

}  // namespace colvarin
