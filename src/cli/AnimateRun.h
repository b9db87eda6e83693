// colvarin-convert --animate making one animation of its inputs: several pictures,
// standard input, or a GIF whose frames are scaled, adjusted or retimed.
#pragma once

#include "batch/FrameSequence.h"
#include "cli/ConvertOptions.h"

namespace colvarin {

// Whether the options make an animation rather than convert each file on its own
// (a single GIF kept as it is goes the way of every file).
bool IsAnimationRun(const TConvertOptions& Options);

TAnimationSettings AnimationSettingsOf(const TConvertOptions& Options);

// Makes the animation into Options.Output; errors and notices go to standard error.
// Returns the exit status.
int RunAnimation(const TConvertOptions& Options, bool Progress);

}  // namespace colvarin
