// The picture's side of the animation painters: starting them, stopping them and
// waiting for them, and the whole-screen bitmap they paint into.
#include <thread>

#include "gif/GIFImage.h"
#include "gif/GIFPainter.h"
#include "platform/Bitmap.h"

namespace colvarin {

void LetPaintersRun() {
  if (!TThread::IsMainThread() || !CheckSynchronize(1)) std::this_thread::yield();
}

TGIFPainter* TGIFImage::StartPainter(TGIFPainter** Slot, TCanvas& Canvas, TGIFPaintOptions Options,
                                     const TRect& Rect) {
  if (Empty() || Rect.Left >= Rect.Right || Rect.Top >= Rect.Bottom) {
    if (Slot) *Slot = nullptr;
    return nullptr;
  }
  if (Images().Count() == 1) Options &= static_cast<TGIFPaintOptions>(~(gdThreaded | gdAnimate));
  auto painter = std::make_unique<TGIFPainter>(Slot, Options, Rect, Canvas, *this);
  Painters_.Add(painter.get());
  if (Options & gdThreaded) {
    painter->Priority = PainterPriority;
    // From here the thread owns itself: it frees itself once its run has ended.
    painter->FreeOnTerminate = true;
    return painter.release();
  }
  painter->Execute();
  painter->ReleasePainter();
  const std::exception_ptr error = painter->PendingError();
  painter.reset();
  if (Slot) *Slot = nullptr;
  if (error) std::rethrow_exception(error);
  return nullptr;
}

void TGIFImage::StopActivePainter() {
  for (;;) {
    {
      auto locked = Painters_.LockList();
      TGIFPainter* painter = ActivePainter_;
      if (painter == nullptr) break;
      painter->StopPainting();
      // A painter whose step is running below this call cannot end before it returns.
      if (!painter->Threaded() || painter->InPaintContext()) break;
    }
    LetPaintersRun();
  }
  RenderedBitmap_.reset();
}

void TGIFImage::StopAllPainters() {
  for (;;) {
    int waiting = 0;
    {
      auto locked = Painters_.LockList();
      if (locked.Items.empty()) break;
      for (auto it = locked.Items.rbegin(); it != locked.Items.rend(); ++it) {
        TGIFPainter* painter = *it;
        painter->StopPainting();
        if (painter->Threaded() && !painter->InPaintContext()) ++waiting;
      }
    }
    if (waiting == 0) break;
    LetPaintersRun();
  }
  RenderedBitmap_.reset();
}

void TGIFImage::DetachPainters() {
  auto locked = Painters_.LockList();
  for (TGIFPainter* painter : locked.Items) painter->Detach();
  locked.Items.clear();
  ActivePainter_ = nullptr;
}

TGIFPainter* TGIFImage::ActivePainter() {
  auto locked = Painters_.LockList();
  return ActivePainter_;
}

int TGIFImage::PainterCount() { return static_cast<int>(Painters_.Count()); }

void TGIFImage::FreeRenderedBitmap() {
  {
    auto locked = Painters_.LockList();
    if (ActivePainter_) ActivePainter_->StopPainting();
  }
  RenderedBitmap_.reset();
}

}  // namespace colvarin
