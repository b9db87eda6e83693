// An animated GIF made from a sequence of pictures: each is scaled and adjusted as
// a single picture would be, then written as the frame that changes the one before.
// Pictures are worked on side by side and written in order as soon as they are
// ready, so memory holds a few pictures, never the whole sequence.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "batch/FrameSource.h"
#include "batch/GIFConversion.h"
#include "batch/SizeTarget.h"
#include "platform/Stream.h"

namespace colvarin {

struct TAnimationSettings {
  int ScalePercent = 100;  // box filter, 0 to 100
  int Brightness = 0;
  int Contrast = 0;
  int Saturation = 0;
  // Hundredths of a second each frame shows; none: the source's own, else 10 (10 fps).
  std::optional<int> DelayHundredths;
  // The looping block's count (0: without end); none: the source's own, else 0.
  std::optional<int> LoopCount;
  // Dither of the frames whose colours are reduced; compression; --optimize.
  TGIFConversion Conversion;
  // Pictures worked on at once (0: one per core, up to 8).
  int Workers = 0;
};

struct TAnimationEvents {
  // Said once: a picture whose size differs from the first one's.
  std::function<void(const std::string&)> Notice;
  // After each frame written, with the number written so far.
  std::function<void(int Frames)> Written;
};

// The delay a frame rate gives: 100 / Fps hundredths, rounded, at least 1.
int DelayForFrameRate(int Fps);

// Writes the whole GIF to Stream and returns the number of frames; a stream that
// cannot seek (a pipe) gets every frame with a colour table of its own. A picture that
// cannot be read raises with its name in front of the reason; nothing after it is
// written. A source without pictures raises EInvalidGraphic.
int WriteAnimation(TFrameSource& Source, const TAnimationSettings& Settings, TStream& Stream,
                   const TAnimationEvents& Events = {});

// The frames GIF shows made again at Percent of its size, as an animation of them
// with Conversion would be (not optimised).
std::unique_ptr<TGIFImage> ScaledAnimation(const TGIFImage& GIF, int Percent, const TGIFConversion& Conversion);

// The same into FileName ("-": standard output), replacing it only once the GIF is
// whole (with Settings.Conversion.Optimize or Lossy, the frames are optimised before it
// is written; with MaxSize, made to fit it, Chosen receiving the level and scale chosen).
int SaveAnimation(TFrameSource& Source, const TAnimationSettings& Settings, const std::string& FileName,
                  const TAnimationEvents& Events = {}, TSizeChoice* Chosen = nullptr);

}  // namespace colvarin
