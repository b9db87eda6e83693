/*
 * Shows the picture of one TTarga and keeps type, depth and alpha choice consistent with one
 * another. The view holds its own copies of these three settings: a change in the TTarga copies
 * them in, and each setter adjusts the others and hands all three back through Publish. Painting
 * picks one of the two bitmaps and reads neither type nor depth.
 */
#include "readers/TargaImage.h"

namespace colvarin {

namespace {

bool IsTrueColor(TTargaType T) { return T == ttTrueColorImage || T == ttRLETrueColorImage; }
// Relies on the run-length types being the last ones in TTargaType.
bool IsRunLength(TTargaType T) { return T >= ttRLEColorMapedImage; }

}  // namespace

TTargaImage::TTargaImage() : Targa_(std::make_unique<TTarga>()) {
  Targa_->OnChange = [this](TObject*) { TargaChanged(); };
}

void TTargaImage::SetBounds(int Width, int Height) {
  Width_ = Width;
  Height_ = Height;
}

void TTargaImage::TargaChanged() {
  // A handler receives the TTarga, whose values are already current; the view's own bounds and
  // copies follow after it returns.
  if (OnChange) OnChange(Targa_.get());
  if (AutoSize_ && !Targa_->Empty()) SetBounds(Targa_->Width(), Targa_->Height());
  TargaType_ = Targa_->TargaType();
  ColorDepth_ = Targa_->ColorDepth();
  IncludeAlphaChannel_ = Targa_->IncludeAlphaChannel();
}

// The setters of TTarga just store their values and signal nothing, so this does not lead back
// into TargaChanged.
void TTargaImage::Publish() {
  Targa_->SetTargaType(TargaType_);
  Targa_->SetColorDepth(ColorDepth_);
  Targa_->SetIncludeAlphaChannel(IncludeAlphaChannel_);
}

// An alpha channel needs a true-colour type at 32 bits; 8 bits need a colour-mapped or grey type.
void TTargaImage::SetTargaType(TTargaType Value) {
  TargaType_ = Value;
  if (IsTrueColor(Value)) {
    if (ColorDepth_ == cd8bit) ColorDepth_ = cd24bit;
  } else if (Value != ttNoImageData) {
    ColorDepth_ = cd8bit;
    IncludeAlphaChannel_ = false;
  }
  Publish();
}

void TTargaImage::SetColorDepth(TTargaColorDepthType Value) {
  ColorDepth_ = Value;
  if (Value != cd32bit) IncludeAlphaChannel_ = false;
  // The run-length choice survives a change of depth: ttRLETrueColorImage at cd8bit becomes
  // ttRLEColorMapedImage. In the other direction ttNoImageData turns into ttTrueColorImage.
  if (Value == cd8bit && IsTrueColor(TargaType_))
    TargaType_ = IsRunLength(TargaType_) ? ttRLEColorMapedImage : ttColorMapedImage;
  if (Value != cd8bit && !IsTrueColor(TargaType_))
    TargaType_ = IsRunLength(TargaType_) ? ttRLETrueColorImage : ttTrueColorImage;
  Publish();
}

void TTargaImage::SetIncludeAlphaChannel(bool Value) {
  IncludeAlphaChannel_ = Value;
  if (Value) {
    ColorDepth_ = cd32bit;
    if (!IsTrueColor(TargaType_)) TargaType_ = IsRunLength(TargaType_) ? ttRLETrueColorImage : ttTrueColorImage;
  }
  Publish();
}

void TTargaImage::Paint(TCanvas& Canvas) {
  TBitmap& picture = ViewType_ == tvAlphaChannel ? Targa_->AlphaBitmap() : Targa_->Bitmap();
  if (picture.Empty()) return;
  const TRect source = Bounds(0, 0, picture.Width(), picture.Height());
  // Without stretching, target equals source, so the picture is drawn at its own size whatever the
  // view's bounds.
  const TRect target = Stretch_ ? Bounds(0, 0, Width_, Height_) : source;
  Canvas.StretchBlt(target, picture, source, cmSrcCopy);
}

}  // namespace colvarin
