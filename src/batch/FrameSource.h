// Where the pictures of an animation come from: picture files in order, a stream of
// pixel maps, or the frames of a GIF as they show on its screen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/PpmStream.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"

namespace colvarin {

// One picture of the sequence. Load may run on any thread, once.
struct TFrameTask {
  std::string Name;  // named in errors and notices
  std::function<std::unique_ptr<TBitmap>()> Load;
  int DelayHundredths = -1;  // the source's own delay; -1: none
};

class TFrameSource {
public:
  virtual ~TFrameSource() = default;
  // The next picture, or none after the last. Called on one thread at a time, in order.
  virtual std::optional<TFrameTask> Next() = 0;
  // The source's own loop count (GIF input), if it has one.
  virtual std::optional<int> LoopCount() const { return std::nullopt; }
};

// Picture files, each read as the converter reads one (its first frame for a GIF).
class TFileFrames : public TFrameSource {
public:
  explicit TFileFrames(std::vector<std::string> Files) : Files_(std::move(Files)) {}
  std::optional<TFrameTask> Next() override;

private:
  std::vector<std::string> Files_;
  size_t Next_ = 0;
};

// Pixel maps one after another on a stream (what a video tool writes to a pipe);
// each is read when asked for, so a long stream is never held whole.
class TStreamFrames : public TFrameSource {
public:
  TStreamFrames(TStream& Stream, std::string Name) : Reader_(Stream), Name_(std::move(Name)) {}
  std::optional<TFrameTask> Next() override;
  TPpmStream& Reader() { return Reader_; }

private:
  TPpmStream Reader_;
  std::string Name_;
};

// The frames of a GIF as its screen shows them one after another (disposal applied,
// transparent parts white), with their delays and the picture's loop count.
class TGIFFrames : public TFrameSource {
public:
  TGIFFrames(std::unique_ptr<TGIFImage> GIF, std::string Name);
  std::optional<TFrameTask> Next() override;
  std::optional<int> LoopCount() const override { return LoopCount_; }

private:
  std::unique_ptr<TGIFImage> GIF_;
  std::string Name_;
  int Next_ = 0;
  std::optional<int> LoopCount_;
  TBitmap Screen_;
  // What a frame that restores the previous picture gives back, and the rectangle
  // the last frame clears or restores after it was shown.
  std::optional<TBitmap> Saved_;
  TDisposalKind LastDisposal_ = dsUnspecified;
  TRect LastBounds_{};
};

}  // namespace colvarin
