// Drawing GIF frames and pictures onto canvases: scaling into the target,
// tiling, transparency through the frame mask, and the whole-screen bitmap.
#include <algorithm>

#include "gif/GIFImage.h"
#include "gif/GIFPainter.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

namespace colvarin {

TRect TGIFSubImage::ScaleToTarget(const TRect& Dest) const {
  const int sw = Picture_ ? Picture_->Width() : Width();
  const int sh = Picture_ ? Picture_->Height() : Height();
  const int dw = Dest.Width(), dh = Dest.Height();
  return {Dest.Left + MulDiv(Left(), dw, sw), Dest.Top + MulDiv(Top(), dh, sh),
          Dest.Left + MulDiv(Left() + Width(), dw, sw), Dest.Top + MulDiv(Top() + Height(), dh, sh)};
}

void TGIFSubImage::PaintOnto(TCanvas& Canvas, const TRect& Dest, bool Tile, bool Transparent) {
  StretchPaintTo(Canvas, Tile ? Dest : ScaleToTarget(Dest), Tile, Transparent);
}

void TGIFSubImage::StretchPaintTo(TCanvas& Canvas, const TRect& Dest, bool Tile, bool TransparentPaint) {
  // The mask first: making it may rebuild the bitmap.
  const bool masked = TransparentPaint && Transparent() && MaskAvailable();
  TBitmap* bitmap = RenderBitmap();
  if (bitmap == nullptr || bitmap->Empty()) return;
  const TRect source{0, 0, bitmap->Width(), bitmap->Height()};
  auto paint = [&](const TRect& Target) {
    if (masked)
      Canvas.StretchBlt(Target, *bitmap, source, cmSrcCopy, FrameMask_.get());
    else
      Canvas.StretchDraw(Target, *bitmap);
  };
  if (Tile) {
    const int sw = Picture_ ? Picture_->Width() : Width();
    const int sh = Picture_ ? Picture_->Height() : Height();
    if (sw <= 0 || sh <= 0) return;
    for (int y = Dest.Top + Top(); y < Dest.Bottom; y += sh)
      for (int x = Dest.Left + Left(); x < Dest.Right; x += sw) paint(Bounds(x, y, Width(), Height()));
  } else {
    paint(Dest);
  }
  if (masked) Canvas.Changed();
}

void TGIFImage::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (DrawBusy_ || Images().Count() == 0) return;
  DrawBusy_ = true;
  struct TBusy {
    bool& Flag;
    ~TBusy() { Flag = false; }
  } busy{DrawBusy_};
  // A threaded painter needs a main thread that runs its drawing: from any other thread
  // (a converter, a worker of the folder run) the picture shows its first frame.
  const bool animate = (PaintOptions & gdAnimate) != 0 && ((PaintOptions & gdThreaded) == 0 || TThread::IsMainThread());
  if (Images().Count() == 1 || !animate) {
    Images().SubImage(0)->PaintOnto(Canvas, Rect, (PaintOptions & gdTile) != 0, (PaintOptions & gdTransparent) != 0);
    return;
  }
  if (RenderedBitmap_ && (PaintOptions & gdDirect) == 0) {
    DrawTiled(Canvas, Rect, *RenderedBitmap_);
    return;
  }
  DrawAnimated(Canvas, Rect);
}

void TGIFImage::DrawAnimated(TCanvas& Canvas, const TRect& Rect) {
  // The lock is held until the first frame is shown; the painter's calls into this
  // thread, its release included, run inside the wait.
  auto locked = Painters_.LockList();
  if (ActivePainter_ && &ActivePainter_->Target() == &Canvas && ActivePainter_->TargetRect() == Rect) return;
  StopActivePainter();
  if (PaintOptions & gdDirect) {
    if (TGIFPainter* painter = StartPainter(&ActivePainter_, Canvas, PaintOptions, Rect)) painter->StartPainting();
    return;
  }
  auto bitmap = std::make_unique<TBitmap>(Width(), Height(), pf24bit);
  bitmap->Canvas().CopyRect(TRect{0, 0, Width(), Height()}, Canvas, Rect);
  bitmap->OnChange = [this](TObject*) { Changed(this); };
  RenderedBitmap_ = std::move(bitmap);
  TBitmap& rendered = *RenderedBitmap_;
  TGIFPainter* painter = StartPainter(&ActivePainter_, rendered.Canvas(), PaintOptions, TRect{0, 0, Width(), Height()});
  if (painter) {
    painter->StartPainting();
    // The painter is alive while it is listed: it leaves the list before it frees itself.
    auto listed = [&] { return std::find(locked.Items.begin(), locked.Items.end(), painter) != locked.Items.end(); };
    while (listed() && !painter->FirstFramePainted() && !painter->Terminated()) LetPaintersRun();
  }
  if (RenderedBitmap_.get() == &rendered) DrawTiled(Canvas, Rect, rendered);
}

void TGIFImage::DrawTiled(TCanvas& Canvas, const TRect& Rect, TBitmap& Bitmap) {
  if ((PaintOptions & gdTile) == 0) {
    Canvas.StretchDraw(Rect, Bitmap);
    return;
  }
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  for (int y = Rect.Top; y < Rect.Bottom; y += h)
    for (int x = Rect.Left; x < Rect.Right; x += w) Canvas.Draw(x, y, Bitmap);
}

TBitmap* TGIFImage::RenderedBitmap() {
  if (Empty()) return nullptr;
  if (RenderedBitmap_) return RenderedBitmap_.get();
  auto bitmap = std::make_unique<TBitmap>();
  TGIFSubImage& first = *Images().SubImage(0);
  if (first.Width() == Width() && first.Height() == Height()) {
    bitmap->Assign(first.RenderBitmap());
  } else {
    // True colour, so that frames drawn onto it keep their exact colours.
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(Width(), Height());
    first.PaintOnto(bitmap->Canvas(), bitmap->Canvas().ClipRect(), false, false);
  }
  bitmap->OnChange = [this](TObject*) { Changed(this); };
  RenderedBitmap_ = std::move(bitmap);
  return RenderedBitmap_.get();
}

void TGIFImage::AssignTo(TPersistent* Dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    bitmap->Assign(const_cast<TGIFImage*>(this)->RenderedBitmap());
    return;
  }
  TGraphic::AssignTo(Dest);
}

}  // namespace colvarin
