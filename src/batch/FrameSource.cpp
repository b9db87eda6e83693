/*
 * Each source hands out its pictures in order as tasks whose loader yields the bitmap. Files are
 * decoded inside the loader, so that work can run beside other pictures; a stream is read and a
 * GIF frame drawn during Next itself, because each depends on what came before. The GIF source
 * keeps one running screen: it applies the last frame's disposal, draws the next frame over it and
 * hands out a copy.
 */
#include "batch/FrameSource.h"

#include <algorithm>
#include <cstring>

#include "batch/SourcePicture.h"
#include "gif/GIFExtensions.h"

namespace colvarin {

std::optional<TFrameTask> TFileFrames::Next() {
  if (Next_ >= Files_.size()) return std::nullopt;
  const std::string& name = Files_[Next_++];
  return TFrameTask{name, [name] { return LoadSourceBitmap(name); }, -1};
}

std::optional<TFrameTask> TStreamFrames::Next() {
  std::unique_ptr<TBitmap> picture = Reader_.Next();
  if (!picture) return std::nullopt;
  // std::function needs a copyable callable, so the move-only bitmap sits behind a shared pointer.
  // Load moves it out, and a second call would return null.
  auto shared = std::make_shared<std::unique_ptr<TBitmap>>(std::move(picture));
  return TFrameTask{Name_ + " (picture " + std::to_string(Reader_.Count()) + ")", [shared] { return std::move(*shared); },
                    -1};
}

TGIFFrames::TGIFFrames(std::unique_ptr<TGIFImage> GIF, std::string Name)
    : GIF_(std::move(GIF)), Name_(std::move(Name)), Screen_(GIF_->Width(), GIF_->Height(), pf24bit) {
  // The first looping extension found wins: both loops stop once a count is set, even a count of
  // 0.
  for (int i = 0; i < GIF_->Images().Count() && !LoopCount_; ++i) {
    const TGIFExtensionList& extensions = GIF_->Images().SubImage(i)->Extensions();
    for (int e = 0; e < extensions.Count() && !LoopCount_; ++e)
      if (const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(extensions.Extension(e))) LoopCount_ = loop->LoopCount;
  }
}

namespace {

void FillWhite(TBitmap& Screen, const TRect& Area) {
  // On a screen 4 wide, an area from -2 to 5 is clipped to columns 0 to 3, 12 bytes a row.
  const int left = std::max(0, Area.Left), right = std::min(Screen.Width(), Area.Right);
  if (left >= right) return;
  for (int y = std::max(0, Area.Top); y < std::min(Screen.Height(), Area.Bottom); ++y)
    std::memset(Screen.ScanLine(y) + left * 3, 255, static_cast<size_t>(right - left) * 3);
}

}  // namespace

std::optional<TFrameTask> TGIFFrames::Next() {
  TGIFImageList& frames = GIF_->Images();
  while (Next_ < frames.Count() && frames.SubImage(Next_)->Empty()) ++Next_;
  if (Next_ >= frames.Count()) return std::nullopt;
  TGIFSubImage& frame = *frames.SubImage(Next_++);
  // What the last frame leaves behind it, before this one is drawn.
  if (LastDisposal_ == dsRestoreBackground) FillWhite(Screen_, LastBounds_);
  if (LastDisposal_ == dsRestorePrevious && Saved_) Screen_ = std::move(*Saved_);
  Saved_.reset();
  const TGIFGraphicControlExtension* control = frame.ControlBlock();
  LastDisposal_ = control ? control->Disposal() : dsUnspecified;
  LastBounds_ = frame.BoundsRect();
  // Copied after the last disposal and before this frame is drawn, so the restore brings back the
  // screen without this frame.
  if (LastDisposal_ == dsRestorePrevious) {
    Saved_.emplace(Screen_.Width(), Screen_.Height(), pf24bit);
    std::memcpy(Saved_->Bits().data(), Screen_.Bits().data(), Screen_.Bits().size());
  }
  TGIFColorMap& map = frame.ActiveMap();
  const int transparent = frame.TransparentIndex();
  const std::span<const uint8_t> pixels = frame.PixelData();
  const int right = std::min(Screen_.Width(), frame.Left() + frame.Width());
  for (int y = 0; y < frame.Height() && frame.Top() + y < Screen_.Height(); ++y) {
    uint8_t* out = Screen_.ScanLine(frame.Top() + y);
    const uint8_t* in = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.Width());
    for (int x = frame.Left(); x < right; ++x) {
      const int index = in[x - frame.Left()];
      if (index == transparent) continue;
      // An index past the colour map shows black.
      const TGIFColor c = index < map.Count() ? map.Entry(index) : TGIFColor{};
      out[x * 3] = c.Blue;
      out[x * 3 + 1] = c.Green;
      out[x * 3 + 2] = c.Red;
    }
  }
  // A copy, since the next call draws into Screen_ while a worker may still hold this picture.
  auto shown = std::make_shared<std::unique_ptr<TBitmap>>(std::make_unique<TBitmap>(Screen_.Width(), Screen_.Height(), pf24bit));
  std::memcpy((*shown)->Bits().data(), Screen_.Bits().data(), Screen_.Bits().size());
  // Next_ is already past this frame, so the number counts from 1 and includes skipped empty
  // frames.
  return TFrameTask{Name_ + " (frame " + std::to_string(Next_) + ")", [shown] { return std::move(*shown); },
                    control ? control->DelayHundredths() : -1};
}

}  // namespace colvarin
