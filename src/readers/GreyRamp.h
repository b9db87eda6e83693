// The grey palettes of the extra readers' grey and paletteless pictures.
#pragma once

#include "platform/Palette.h"

namespace colvarin {

// Count entries, entry k grey k * Step (Count * Step must stay within 256).
TPalette GreyRamp(int Count = 256, int Step = 1);

}  // namespace colvarin
