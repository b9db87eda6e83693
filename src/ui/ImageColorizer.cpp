/*
 * Keeps two pictures for one view: the source as set, and the displayed picture made from it with
 * the colour effects applied. A change of the source reaches PictureOriginalChanged, which turns
 * it into a bitmap, copies that into the displayed picture and renders; TakeSource does the same
 * with two bitmaps already made. A change of the displayed picture reaches PictureUpdated, which
 * fits the view's size and transparency and never touches the source. Busy_ stops the class's own
 * writes to the source from starting the conversion again, and ShowsSource_ records that the
 * displayed pixels equal the source, so that neutral settings cost no rendering.
 */
#include "ui/ImageColorizer.h"

#include <QEnterEvent>

#include "batch/SourcePicture.h"
#include "platform/Canvas.h"

namespace colvarin {

namespace {

// Restores a flag on every way out, errors included.
class TFlagGuard {
public:
  // Saved_ takes the old value before the body overwrites the flag, so a nested guard restores
  // true, not false.
  TFlagGuard(bool& Flag, bool Value) : Flag_(Flag), Saved_(Flag) { Flag_ = Value; }
  ~TFlagGuard() { Flag_ = Saved_; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
  bool& Flag_;
  bool Saved_;
};

}  // namespace

TImageColorizer::TImageColorizer(QWidget* Parent) : TPictureView(Parent) {
  resize(105, 105);
  // Without tracking, Qt sends move events only while a button is held.
  setMouseTracking(true);
  PictureOriginal_.OnChange = [this](TObject*) { PictureOriginalChanged(); };
  Picture_.OnChange = [this](TObject*) { PictureUpdated(); };
  Picture_.OnProgress = [this](TObject* Sender, TProgressStage Stage, uint8_t Percent, bool Redraw,
                               const TRect& R, const std::string& Msg) {
    Progress(Stage, Redraw);
    if (OnProgress) OnProgress(Sender, Stage, Percent, Redraw, R, Msg);
  };
}

void TImageColorizer::PictureOriginalChanged() {
  // The releases and assignments made below and in TakeSource may notify again; only a change from
  // outside gets past here.
  if (Busy_) return;
  if (PictureOriginal_.Empty()) {
    Picture_.SetGraphic(static_cast<const TGraphic*>(nullptr));
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(PictureOriginal_.Graphic()); bitmap && bitmap->PixelFormat() == pf24bit) {
    // Already a source bitmap (one this view made, say): shown as it is.
    TFlagGuard busy(Busy_, true);
    Picture_.SetGraphic(bitmap);
  } else {
    TFlagGuard busy(Busy_, true);
    // The source becomes its 24-bit bitmap by the conversion's own rule; a bitmap's,
    // a JPEG's or an opaque PNG's rows are handed over, not drawn onto a copy, so
    // the displayed picture is the one copy made.
    std::unique_ptr<TBitmap> work = SourceBitmapOf(PictureOriginal_.ReleaseGraphic());
    // Copies while work still owns the bitmap; ownership passes to the source picture only at the
    // end of this block.
    Picture_.SetGraphic(work.get());
    // What a copy of the displayed picture would carry: its transparency follows the view.
    work->SetTransparent(Picture_.Graphic()->Transparent());
    work->SetPaletteModified(work->GetPalette() != nullptr);
    PictureOriginal_.SetGraphic(std::move(work));
  }
  // The displayed picture was just made from the source.
  ShowsSource_ = true;
  Adjuster_.SourceChanged();
  Adjuster_.SetSourceSize(PictureOriginal_.Width(), PictureOriginal_.Height());
  RenderIfNeeded();
}

void TImageColorizer::TakeSource(std::unique_ptr<TBitmap> Source, std::unique_ptr<TBitmap> Shown) {
  // With either bitmap missing or the source empty, Busy_ is left alone, so the assignment goes
  // through PictureOriginalChanged, which converts the source or clears the display.
  if (!Source || Source->Empty() || !Shown) {
    PictureOriginal_.SetGraphic(std::move(Source));
    return;
  }
  {
    // Both bitmaps are taken as they are. Shown must hold the same pixels as Source, because with
    // neutral settings it stays on screen unrendered.
    TFlagGuard busy(Busy_, true);
    PictureOriginal_.SetGraphic(std::move(Source));
    Picture_.SetGraphic(std::move(Shown));
  }
  ShowsSource_ = true;
  Adjuster_.SourceChanged();
  Adjuster_.SetSourceSize(PictureOriginal_.Width(), PictureOriginal_.Height());
  RenderIfNeeded();
}

void TImageColorizer::ApplyEffects() {
  // Forces a rendering even with neutral settings, which overwrites anything drawn directly onto
  // the displayed picture.
  ShowsSource_ = false;
  RenderIfNeeded();
}

void TImageColorizer::RenderIfNeeded() {
  const auto* source = dynamic_cast<const TBitmap*>(PictureOriginal_.Graphic());
  auto* picture = dynamic_cast<TBitmap*>(Picture_.Graphic());
  // A missing or empty source, or a displayed graphic that is not a bitmap, leaves the view
  // untouched without an error.
  if (source == nullptr || picture == nullptr || source->Empty()) return;
  // Effects are computed from the source each time, so they do not pile up. When a setting leaves
  // neutral and comes back, the return still renders once, since ShowsSource_ is false by then;
  // that pass restores the source's look and sets the flag, and later neutral calls skip the work.
  if (!(ShowsSource_ && Adjuster_.Neutral())) {
    Adjuster_.ApplyEffects(*source, *picture);
    ShowsSource_ = Adjuster_.Neutral();
  }
  Invalidate();
}

void TImageColorizer::PictureUpdated() {
  // Whatever replaced the displayed picture, it is not known to be the source.
  ShowsSource_ = false;
  if (AutoSize_ && Picture_.Width() > 0 && Picture_.Height() > 0) resize(Picture_.Width(), Picture_.Height());
  if (TGraphic* graphic = Picture_.Graphic()) {
    const std::string cls = graphic->ClassName();
    // Metafiles and icons keep their own transparency; other graphics follow the view's.
    if (cls != "TMetafile" && cls != "TIcon" && graphic->Transparent() != Transparent_) {
      // Called from the picture's own change notification: do not recurse.
      auto notify = std::move(graphic->OnChange);
      graphic->SetTransparent(Transparent_);
      graphic->OnChange = std::move(notify);
    }
  }
  Invalidate();
}

void TImageColorizer::Progress(TProgressStage, bool RedrawNow) {
  // Qt's repaint draws at once, so a partly loaded picture appears without waiting for the event
  // loop.
  if (RedrawNow && IncrementalDisplay_) repaint();
}

// Each of these setters passes its value unchecked to Adjust, together with the adjuster's setter
// of the same name.
void TImageColorizer::SetPicBrightness(int Value) { Adjust(&TColorAdjuster::SetPicBrightness, Value); }
void TImageColorizer::SetPicContrast(int Value) { Adjust(&TColorAdjuster::SetPicContrast, Value); }
void TImageColorizer::SetPicSaturation(int Value) { Adjust(&TColorAdjuster::SetPicSaturation, Value); }
void TImageColorizer::SetPicLightness(int Value) { Adjust(&TColorAdjuster::SetPicLightness, Value); }
void TImageColorizer::SetPicDarkness(int Value) { Adjust(&TColorAdjuster::SetPicDarkness, Value); }
void TImageColorizer::SetPicGrayScale(bool Value) { Adjust(&TColorAdjuster::SetPicGrayScale, Value); }
void TImageColorizer::SetPicSplitlight(int Value) { Adjust(&TColorAdjuster::SetPicSplitlight, Value); }
void TImageColorizer::SetPicInvert(bool Value) { Adjust(&TColorAdjuster::SetPicInvert, Value); }
void TImageColorizer::SetPicPosterize(int Value) { Adjust(&TColorAdjuster::SetPicPosterize, Value); }
void TImageColorizer::SetPicSolorize(int Value) { Adjust(&TColorAdjuster::SetPicSolorize, Value); }
void TImageColorizer::SetPicColorNoise(int Value) { Adjust(&TColorAdjuster::SetPicColorNoise, Value); }
void TImageColorizer::SetPicMonoNoise(int Value) { Adjust(&TColorAdjuster::SetPicMonoNoise, Value); }
void TImageColorizer::SetPicEmboss(bool Value) { Adjust(&TColorAdjuster::SetPicEmboss, Value); }
void TImageColorizer::SetPicMosaic(int Value) { Adjust(&TColorAdjuster::SetPicMosaic, Value); }
void TImageColorizer::SetPicSplitBlur(int Value) { Adjust(&TColorAdjuster::SetPicSplitBlur, Value); }
void TImageColorizer::SetPicGaussianBlur(int Value) { Adjust(&TColorAdjuster::SetPicGaussianBlur, Value); }
void TImageColorizer::SetPicAntiAlias(int Value) { Adjust(&TColorAdjuster::SetPicAntiAlias, Value); }
void TImageColorizer::SetPicTrace(int Value) { Adjust(&TColorAdjuster::SetPicTrace, Value); }
void TImageColorizer::SetPicTile(int Value) { Adjust(&TColorAdjuster::SetPicTile, Value); }

void TImageColorizer::SetTransparent(bool Value) {
  if (Value == Transparent_) return;
  Transparent_ = Value;
  // Applies the new value to the displayed graphic through the same path as a replaced picture,
  // which also clears ShowsSource_.
  PictureUpdated();
}

void TImageColorizer::SetZoomX(int Value) {
  if (Value == Settings().ZoomX) return;
  TPlacementSettings s = Settings();
  s.ZoomX = Value;
  // Both factors go into one copy of the settings and are set together: with even zoom on and 100
  // by 100, a value of 200 gives 200 by 200 in a single step.
  if (ZoomEven_) s.ZoomY = Value;
  SetSettings(s);
}

void TImageColorizer::SetZoomY(int Value) {
  if (Value == Settings().ZoomY) return;
  TPlacementSettings s = Settings();
  s.ZoomY = Value;
  if (ZoomEven_) s.ZoomX = Value;
  SetSettings(s);
}

void TImageColorizer::SetZoomEven(bool Value) {
  if (Value == ZoomEven_) return;
  ZoomEven_ = Value;
  TPlacementSettings s = Settings();
  // The horizontal factor wins: 150 by 80 becomes 150 by 150. Switching even zoom off keeps both
  // factors as they are.
  if (ZoomEven_) s.ZoomY = s.ZoomX;
  SetSettings(s);
}

void TImageColorizer::SetAutoSize(bool Value) {
  if (Value == AutoSize_) return;
  AutoSize_ = Value;
  if (AutoSize_ && Picture_.Width() > 0 && Picture_.Height() > 0) resize(Picture_.Width(), Picture_.Height());
}

void TImageColorizer::enterEvent(QEnterEvent* Event) {
  // Set before the signal, so a slot that asks already sees the new state.
  MouseInside_ = true;
  emit mouseEntered();
  TPictureView::enterEvent(Event);
}

void TImageColorizer::leaveEvent(QEvent* Event) {
  MouseInside_ = false;
  emit mouseExited();
  TPictureView::leaveEvent(Event);
}

void TImageColorizer::mouseMoveEvent(QMouseEvent* Event) {
  // A move also proves the pointer is inside, but emits no mouseEntered.
  MouseInside_ = true;
  TPictureView::mouseMoveEvent(Event);
}

}  // namespace colvarin
