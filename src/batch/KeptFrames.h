// colvarin-convert --animate and --optimize: a GIF converted with every frame as it
// is, and the frame optimisation run before a GIF is written.
#pragma once

#include <memory>
#include <string>

#include "batch/GIFConversion.h"
#include "gif/GIFImage.h"

namespace colvarin {

// The GIF in FileName with every frame as it is (its own palette, delays, disposal,
// looping), to be written with the conversion's compression and optimised when the
// conversion asks; none when the file is not a GIF. A damaged GIF raises as its reader does.
std::unique_ptr<TGIFImage> ReadKeptFrames(const std::string& FileName, const TGIFConversion& Settings);

// The frames made smaller, without changing how the picture looks beyond what the
// lossy level (0 to 200) allows; never larger than they were.
void OptimizeForWriting(TGIFImage& GIF, int Lossy = 0);

}  // namespace colvarin
