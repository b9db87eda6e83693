// Drawing GIF frames and pictures: frame bitmaps, masks, scaling, tiling and Draw.
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

namespace colvarin {

namespace {
[[noreturn]] void NotBuilt() { throw EInvalidGraphicOperation("GIF rendering is not built yet"); }
}  // namespace

TBitmap* TGIFSubImage::RenderBitmap() { NotBuilt(); }
std::unique_ptr<TBitmap> TGIFSubImage::BuildBitmap() { NotBuilt(); }
std::unique_ptr<TBitmap> TGIFSubImage::BuildDitheredBitmap() { NotBuilt(); }
bool TGIFSubImage::MaskAvailable() { NotBuilt(); }
TRect TGIFSubImage::ScaleToTarget(const TRect&) const { NotBuilt(); }
void TGIFSubImage::PaintOnto(TCanvas&, const TRect&, bool, bool) { NotBuilt(); }
void TGIFSubImage::StretchPaintTo(TCanvas&, const TRect&, bool, bool) { NotBuilt(); }

void TGIFSubImage::AssignTo(TPersistent* Dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    bitmap->Assign(const_cast<TGIFSubImage*>(this)->RenderBitmap());
    return;
  }
  TGIFItem::AssignTo(Dest);
}

void TGIFImage::Draw(TCanvas&, const TRect&) { NotBuilt(); }
void TGIFImage::DrawTiled(TCanvas&, const TRect&, TBitmap&) { NotBuilt(); }
TBitmap* TGIFImage::RenderedBitmap() { NotBuilt(); }

void TGIFImage::AssignTo(TPersistent* Dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    bitmap->Assign(const_cast<TGIFImage*>(this)->RenderedBitmap());
    return;
  }
  TGraphic::AssignTo(Dest);
}

}  // namespace colvarin
