// The painter's drawing, always in the main thread: the off-screen buffers that
// disposal needs, and each frame drawn straight or through them.
#include <vector>

#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "gif/GIFPainter.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

namespace colvarin {

namespace {

// Disposal values 4 to 7 mean nothing to the GIF standard; they are painted like dsKeep.
bool KeepsFrame(TDisposalKind Disposal) { return Disposal != dsRestoreBackground && Disposal != dsRestorePrevious; }

// A copy of Rect of Canvas in a bitmap of Rect's size.
std::unique_ptr<TBitmap> CopyOf(TCanvas& Canvas, const TRect& Rect, TColor Brush) {
  auto bitmap = std::make_unique<TBitmap>(Rect.Width(), Rect.Height(), pf24bit);
  TCanvas& canvas = bitmap->Canvas();
  canvas.CopyMode = cmSrcCopy;
  canvas.CopyRect(TRect{0, 0, Rect.Width(), Rect.Height()}, Canvas, Rect);
  canvas.Brush.Color = Brush;
  canvas.Brush.Style = bsSolid;
  return bitmap;
}

// The tile rectangles of Frame within a buffer of Width x Height.
std::vector<TRect> TilesOf(const TGIFSubImage& Frame, int Width, int Height) {
  std::vector<TRect> tiles;
  const TGIFImage* picture = Frame.Picture();
  const int sw = picture ? picture->Width() : Frame.Width();
  const int sh = picture ? picture->Height() : Frame.Height();
  if (sw <= 0 || sh <= 0) return tiles;
  for (int y = Frame.Top(); y < Height; y += sh)
    for (int x = Frame.Left(); x < Width; x += sw) tiles.push_back(Bounds(x, y, Frame.Width(), Frame.Height()));
  return tiles;
}

}  // namespace

void TGIFPainter::CreateBuffers() {
  TGIFImage& picture = *Picture_;
  if (picture.PaintBackground != clNone)
    Background_ = ColorToRGB(picture.PaintBackground);
  else if (picture.GlobalColorMap().Count() > 0)
    Background_ = picture.ScreenBackgroundColor();
  else
    Background_ = ColorToRGB(clWindow);
  bool restoreBackground = (Options_ & gdClearOnLoop) != 0;
  bool restorePrevious = false;
  for (int i = 0; i < picture.Images().Count(); ++i)
    if (const TGIFGraphicControlExtension* block = picture.Images().SubImage(i)->ControlBlock()) {
      restoreBackground |= block->Disposal() == dsRestoreBackground;
      restorePrevious |= block->Disposal() == dsRestorePrevious;
    }
  if (TargetRect_.Width() <= 0 || TargetRect_.Height() <= 0) return;
  if (restoreBackground && (Options_ & gdTransparent))
    SavedBackground_ = CopyOf(*Target_, TargetRect_, Background_);
  if (restoreBackground || restorePrevious) {
    ComposeBuffer_ = CopyOf(*Target_, TargetRect_, Background_);
    ScratchBuffer_ = std::make_unique<TBitmap>(TargetRect_.Width(), TargetRect_.Height(), pf24bit);
    ScratchBuffer_->Canvas().Brush.Color = Background_;
    ScratchBuffer_->Canvas().Brush.Style = bsSolid;
  }
}

void TGIFPainter::PaintFrame() {
  const int index = ActiveFrame_;
  if (index < 0 || index >= Picture_->Images().Count()) return;
  TGIFSubImage& frame = *Picture_->Images().SubImage(index);
  if (ComposeBuffer_)
    PaintFrameBuffered(frame);
  else
    PaintFrameDirect(frame);
}

void TGIFPainter::PaintFrameDirect(TGIFSubImage& Frame) {
  Frame.PaintOnto(*Target_, TargetRect_, (Options_ & gdTile) != 0, (Options_ & gdTransparent) != 0);
  FirstFramePainted_ = true;
}

void TGIFPainter::PaintFrameBuffered(TGIFSubImage& Frame) {
  const TRect full{0, 0, ComposeBuffer_->Width(), ComposeBuffer_->Height()};
  // ComposeBuffer always holds the screen as it must look before the next frame: a frame
  // to be undone afterwards is drawn on the target itself or on the scratch buffer.
  TBitmap* surface = ComposeBuffer_.get();
  if (Disposal_ == dsRestorePrevious) {
    if (KeepsFrame(PreviousDisposal_)) {
      surface = nullptr;
    } else {
      ScratchBuffer_->Canvas().CopyMode = cmSrcCopy;
      ScratchBuffer_->Canvas().CopyRect(full, ComposeBuffer_->Canvas(), full);
      surface = ScratchBuffer_.get();
    }
  }
  if ((Options_ & gdClearOnLoop) && ActiveFrame_ == 0) RestoreFrameArea(Frame);
  TCanvas& canvas = surface ? surface->Canvas() : *Target_;
  Frame.PaintOnto(canvas, surface ? full : TargetRect_, (Options_ & gdTile) != 0, (Options_ & gdTransparent) != 0);
  if (surface) {
    const TCopyMode mode = Target_->CopyMode;
    Target_->CopyMode = cmSrcCopy;
    Target_->CopyRect(TargetRect_, surface->Canvas(), full);
    Target_->CopyMode = mode;
  }
  if (Disposal_ == dsRestoreBackground) RestoreFrameArea(Frame);
  FirstFramePainted_ = true;
}

void TGIFPainter::RestoreFrameArea(TGIFSubImage& Frame) {
  TCanvas& canvas = ComposeBuffer_->Canvas();
  const int width = ComposeBuffer_->Width(), height = ComposeBuffer_->Height();
  const bool tile = (Options_ & gdTile) != 0;
  if ((Options_ & gdTransparent) && SavedBackground_) {
    canvas.CopyMode = cmSrcCopy;
    if (tile) {
      for (const TRect& r : TilesOf(Frame, width, height)) canvas.CopyRect(r, SavedBackground_->Canvas(), r);
    } else {
      const TRect r = Frame.ScaleToTarget(TRect{0, 0, width, height});
      canvas.CopyRect(r, SavedBackground_->Canvas(), r);
    }
    return;
  }
  const TGIFImage& picture = *Frame.Picture();
  if (tile && Frame.Width() != picture.Width() && Frame.Height() != picture.Height()) {
    // Without a colour of its own the tiled fill takes the painter's background.
    canvas.Brush.Color = picture.PaintBackground != clNone ? ColorToRGB(picture.PaintBackground) : Background_;
    canvas.Brush.Style = bsSolid;
    for (const TRect& r : TilesOf(Frame, width, height)) canvas.FillRect(r);
    canvas.Brush.Color = Background_;
  } else {
    canvas.Brush.Color = Background_;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(Frame.ScaleToTarget(TRect{0, 0, width, height}));
  }
}

}  // namespace colvarin
