// The picture's side of the animation painters. No painter class exists yet, so no
// painter can be listed; these keep the picture's caches right meanwhile.
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"

namespace colvarin {

TGIFPainter* TGIFImage::StartPainter(TGIFPainter** Slot, TCanvas&, TGIFPaintOptions, const TRect&) {
  if (Slot) *Slot = nullptr;
  return nullptr;
}

void TGIFImage::StopActivePainter() { RenderedBitmap_.reset(); }

void TGIFImage::StopAllPainters() { RenderedBitmap_.reset(); }

void TGIFImage::DetachPainters() { Painters_.Clear(); }

TGIFPainter* TGIFImage::ActivePainter() {
  auto locked = Painters_.LockList();
  return ActivePainter_;
}

int TGIFImage::PainterCount() { return static_cast<int>(Painters_.Count()); }

void TGIFImage::FreeRenderedBitmap() { RenderedBitmap_.reset(); }

}  // namespace colvarin
