// The adjustment view: keeps the source picture as a 24-bit bitmap and shows it
// with the colour adjustments applied.
#pragma once

#include "adjust/ColorAdjuster.h"
#include "platform/Picture.h"
#include "ui/PictureView.h"

namespace colvarin {

class TImageColorizer : public TPictureView {
  Q_OBJECT
public:
  explicit TImageColorizer(QWidget* Parent = nullptr);

  // The source: whatever is loaded or assigned becomes a pf24bit bitmap.
  TPicture& PictureOriginal() { return PictureOriginal_; }
  void SetPictureOriginal(const TPicture& Value) { PictureOriginal_.Assign(&Value); }
  // A 24-bit source made elsewhere (on a worker) together with the copy the pane
  // displays, so that neither is copied here; the same as assigning Source.
  void TakeSource(std::unique_ptr<TBitmap> Source, std::unique_ptr<TBitmap> Shown);
  // The displayed picture: the source with the adjustments applied.
  TPicture& Picture() { return Picture_; }
  const TPicture& Picture() const { return Picture_; }

  // Each setter stores the clamped value and renders again, changed or not.
  int PicBrightness() const { return Adjuster_.PicBrightness(); }
  void SetPicBrightness(int Value);
  int PicContrast() const { return Adjuster_.PicContrast(); }
  void SetPicContrast(int Value);
  int PicSaturation() const { return Adjuster_.PicSaturation(); }
  void SetPicSaturation(int Value);
  int PicLightness() const { return Adjuster_.PicLightness(); }
  void SetPicLightness(int Value);
  int PicDarkness() const { return Adjuster_.PicDarkness(); }
  void SetPicDarkness(int Value);
  bool PicGrayScale() const { return Adjuster_.PicGrayScale(); }
  void SetPicGrayScale(bool Value);
  int PicSplitlight() const { return Adjuster_.PicSplitlight(); }
  void SetPicSplitlight(int Value);
  bool PicInvert() const { return Adjuster_.PicInvert(); }
  void SetPicInvert(bool Value);
  int PicPosterize() const { return Adjuster_.PicPosterize(); }
  void SetPicPosterize(int Value);
  int PicSolorize() const { return Adjuster_.PicSolorize(); }
  void SetPicSolorize(int Value);
  int PicColorNoise() const { return Adjuster_.PicColorNoise(); }
  void SetPicColorNoise(int Value);
  int PicMonoNoise() const { return Adjuster_.PicMonoNoise(); }
  void SetPicMonoNoise(int Value);
  bool PicEmboss() const { return Adjuster_.PicEmboss(); }
  void SetPicEmboss(bool Value);
  int PicMosaic() const { return Adjuster_.PicMosaic(); }
  void SetPicMosaic(int Value);
  int PicSplitBlur() const { return Adjuster_.PicSplitBlur(); }
  void SetPicSplitBlur(int Value);
  int PicGaussianBlur() const { return Adjuster_.PicGaussianBlur(); }
  void SetPicGaussianBlur(int Value);
  int PicAntiAlias() const { return Adjuster_.PicAntiAlias(); }
  void SetPicAntiAlias(int Value);
  int PicTrace() const { return Adjuster_.PicTrace(); }
  void SetPicTrace(int Value);
  int PicTile() const { return Adjuster_.PicTile(); }
  void SetPicTile(int Value);

  bool Transparent() const { return Transparent_; }
  void SetTransparent(bool Value);
  bool IncrementalDisplay() const { return IncrementalDisplay_; }
  void SetIncrementalDisplay(bool Value) { IncrementalDisplay_ = Value; }
  int ZoomX() const { return Settings().ZoomX; }
  void SetZoomX(int Value);
  int ZoomY() const { return Settings().ZoomY; }
  void SetZoomY(int Value);
  bool ZoomEven() const { return ZoomEven_; }
  void SetZoomEven(bool Value);
  bool AutoSize() const { return AutoSize_; }
  void SetAutoSize(bool Value);

  bool MouseInside() const { return MouseInside_; }

  // Renders the displayed picture from the source with the current settings.
  void ApplyEffects();

  TProgressEvent OnProgress;

signals:
  void mouseEntered();
  void mouseExited();

protected:
  TGraphic* DisplayedGraphic() const override { return Picture_.Graphic(); }
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;

private:
  void PictureOriginalChanged();
  void PictureUpdated();
  // ApplyEffects, skipped while the displayed picture is the source and every
  // adjustment is neutral.
  void RenderIfNeeded();
  void Progress(TProgressStage Stage, bool RedrawNow);
  template <class Setter, class Value>
  void Adjust(Setter Set, Value V) {
    (Adjuster_.*Set)(V);
    RenderIfNeeded();
  }

  TPicture PictureOriginal_;
  TPicture Picture_;
  TColorAdjuster Adjuster_;
  bool Busy_ = false;
  // The displayed picture holds the source's own pixels, so a neutral rendering
  // has nothing to do.
  bool ShowsSource_ = false;
  bool MouseInside_ = false;
  bool Transparent_ = false;
  bool IncrementalDisplay_ = false;
  bool ZoomEven_ = true;
  bool AutoSize_ = false;
};

}  // namespace colvarin
