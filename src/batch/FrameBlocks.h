// The bytes of one frame of an animation as the file holds them: for the first, the
// header (with the shared colour table) and the looping block; then the graphic
// control block, the image descriptor, the frame's own colour table and its data.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "batch/FrameCoding.h"
#include "batch/SharedColours.h"
#include "gif/GIFTypes.h"

namespace colvarin {

// Shared: the table the frame's codes index when it has none of its own. Loop: the
// looping block's count, written with the first frame; none: no block.
std::vector<uint8_t> FrameBytes(const TFrameCodes& Codes, const TSharedColours* Shared, int ScreenWidth,
                                int ScreenHeight, int Delay, std::optional<int> Loop, bool First,
                                TCompressionKind Compression);

}  // namespace colvarin
