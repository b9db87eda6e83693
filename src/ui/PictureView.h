// The common part of the picture views: placement settings and painting of any
// picture through its own Draw onto a bitmap of the view's size.
#pragma once

#include <QWidget>

#include "platform/Bitmap.h"
#include "ui/PlacementRect.h"

namespace colvarin {

class TPictureView : public QWidget {
  Q_OBJECT
public:
  explicit TPictureView(QWidget* Parent = nullptr);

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
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  TColor BackgroundColor() const;
  void RenderCache();

  TPlacementSettings Settings_;
  TBitmap Cache_;
  bool CacheValid_ = false;
  bool Pressed_ = false;
};

}  // namespace colvarin
