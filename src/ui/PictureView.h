// The common part of the picture views: placement settings and painting of any
// picture through its own Draw onto a bitmap of the view's size.
#pragma once

#include <QWidget>

#include <memory>

#include "platform/Bitmap.h"
#include "ui/PlacementRect.h"

namespace colvarin {

class TGIFImage;

class TPictureView : public QWidget {
  Q_OBJECT
public:
  explicit TPictureView(QWidget* Parent = nullptr);
  ~TPictureView() override;

  bool Center() const { return Settings_.Center; }
  void SetCenter(bool Value);
  bool Proportional() const { return Settings_.Proportional; }
  void SetProportional(bool Value);
  bool Stretch() const { return Settings_.Stretch; }
  void SetStretch(bool Value);

  // Where the shown picture lies in client coordinates (empty when there is none).
  TRect DestRect() const;
  // What the view paints: the background colour with the picture drawn into DestRect.
  QImage Rendered();

  // An animation played in place of the picture (for example the GIF a still picture was
  // made from); none shows the picture again. The view owns it and stops it before it
  // lets it go. A GIF the view shows as its own picture animates by itself.
  void SetAnimation(std::unique_ptr<TGIFImage> Animation);
  TGIFImage* Animation() const { return Animation_.get(); }
  // Whether the animation is played (true) or kept aside while the picture shows.
  void ShowAnimation(bool Value);
  bool AnimationShown() const { return Animation_ && AnimationShown_; }
  // A copy of Graphic to play when it is a GIF of several frames, else none.
  static std::unique_ptr<TGIFImage> AnimationOf(const TGraphic* Graphic);
  // Stops every animation the view shows; the next paint starts it again.
  void StopAnimation();

signals:
  void clicked();

protected:
  // The picture to show, or null.
  virtual TGraphic* DisplayedGraphic() const = 0;
  const TPlacementSettings& Settings() const { return Settings_; }
  void SetSettings(const TPlacementSettings& Value);
  // The shown picture changed: render again at the next paint.
  void Invalidate();

  void paintEvent(QPaintEvent* Event) override;
  // A hidden view animates nothing.
  void hideEvent(QHideEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  TColor BackgroundColor() const;
  void RenderCache();
  // What is drawn: the animation, else the picture.
  TGraphic* ShownGraphic() const;

  TPlacementSettings Settings_;
  TBitmap Cache_;
  bool CacheValid_ = false;
  bool Pressed_ = false;
  // After Cache_: a painter drawing on the cache is stopped before the cache goes.
  std::unique_ptr<TGIFImage> Animation_;
  bool AnimationShown_ = true;
};

}  // namespace colvarin
