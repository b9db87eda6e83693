/*
 * Paints a picture, or an animation in its place, through its own Draw into a cached bitmap of the
 * widget's size, and copies that bitmap to the screen. Changes of placement, size or animation
 * clear CacheValid_, and the next paint or Rendered call fills the cache again. DestRect and
 * RenderCache both ask ShownGraphic what is showing, so the placement matches the graphic drawn. A
 * subclass supplies the still picture and has to call Invalidate when it changes.
 */
#include "ui/PictureView.h"

#include <QMouseEvent>
#include <QPainter>

#include "gif/GIFImage.h"
#include "platform/Canvas.h"
#include "ui/BitmapImage.h"

namespace colvarin {

TPictureView::TPictureView(QWidget* Parent) : QWidget(Parent), Cache_(0, 0, pf24bit) {
  setFocusPolicy(Qt::NoFocus);
  // Qt then erases nothing before a paint, so the cache must cover the whole widget; RenderCache
  // fills it with the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TPictureView::~TPictureView() {
  // Painters still call back while they stop: none may reach a view being destroyed.
  if (Animation_) Animation_->OnChange = nullptr;
  Animation_.reset();
}

// Null goes back to the still picture. AnimationShown_ is left as it is: after
// ShowAnimation(false) a new animation stays hidden until it is shown again.
void TPictureView::SetAnimation(std::unique_ptr<TGIFImage> Animation) {
  if (Animation_) {
    Animation_->OnChange = nullptr;
    Animation_.reset();
  }
  Animation_ = std::move(Animation);
  if (Animation_) Animation_->OnChange = [this](TObject*) { Invalidate(); };
  Invalidate();
}

void TPictureView::ShowAnimation(bool Value) {
  if (Value == AnimationShown_) return;
  AnimationShown_ = Value;
  // A painter left running would go on drawing frames over the still picture.
  if (Animation_ && !Value) Animation_->StopAllPainters();
  Invalidate();
}

std::unique_ptr<TGIFImage> TPictureView::AnimationOf(const TGraphic* Graphic) {
  const auto* gif = dynamic_cast<const TGIFImage*>(Graphic);
  // The cast also gives null for a null Graphic; a single frame has nothing to play.
  if (gif == nullptr || gif->Images().Count() < 2) return nullptr;
  auto copy = std::make_unique<TGIFImage>();
  copy->Assign(gif);
  return copy;
}

void TPictureView::StopAnimation() {
  if (Animation_) Animation_->StopAllPainters();
  if (auto* gif = dynamic_cast<TGIFImage*>(DisplayedGraphic())) gif->StopAllPainters();
  // Only marks the cache stale, without asking for a paint: the Draw of the next paint is what
  // restarts the animation.
  CacheValid_ = false;
}

TGraphic* TPictureView::ShownGraphic() const { return AnimationShown() ? Animation_.get() : DisplayedGraphic(); }

void TPictureView::hideEvent(QHideEvent* Event) {
  StopAnimation();
  QWidget::hideEvent(Event);
}

void TPictureView::SetSettings(const TPlacementSettings& Value) {
  Settings_ = Value;
  Invalidate();
}

void TPictureView::SetCenter(bool Value) {
  if (Value == Settings_.Center) return;
  Settings_.Center = Value;
  Invalidate();
}

void TPictureView::SetProportional(bool Value) {
  if (Value == Settings_.Proportional) return;
  Settings_.Proportional = Value;
  Invalidate();
}

void TPictureView::SetStretch(bool Value) {
  if (Value == Settings_.Stretch) return;
  Settings_.Stretch = Value;
  Invalidate();
}

TRect TPictureView::DestRect() const {
  const TGraphic* graphic = ShownGraphic();
  if (graphic == nullptr || graphic->Empty()) return {};
  return PlacementRect(graphic->Width(), graphic->Height(), width(), height(), Settings_);
}

void TPictureView::Invalidate() {
  CacheValid_ = false;
  update();
}

TColor TPictureView::BackgroundColor() const {
  // The area around the picture takes the parent's colour, so that it blends in.
  const QWidget* owner = parentWidget() ? parentWidget() : this;
  return FromQColor(owner->palette().color(owner->backgroundRole()));
}

void TPictureView::RenderCache() {
  if (CacheValid_ && Cache_.Width() == width() && Cache_.Height() == height()) return;
  Cache_.SetSize(width(), height());
  TCanvas& canvas = Cache_.Canvas();
  canvas.Brush.Color = BackgroundColor();
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(TRect{0, 0, width(), height()});
  // Set before drawing: an Invalidate raised during Draw still counts, and a picture that throws
  // is not tried again at every paint.
  CacheValid_ = true;
  if (TGraphic* graphic = ShownGraphic(); graphic != nullptr && !graphic->Empty()) {
    try {
      graphic->Draw(canvas, DestRect());
    } catch (const std::exception&) {
      // A picture that cannot draw itself shows as the background; a message box
      // from inside a paint event would only bring the next paint.
    }
  }
}

QImage TPictureView::Rendered() {
  RenderCache();
  return BitmapToImage(Cache_);
}

void TPictureView::paintEvent(QPaintEvent*) {
  RenderCache();
  QPainter painter(this);
  if (!Cache_.Empty()) painter.drawImage(0, 0, BitmapAsImage(Cache_));
}

void TPictureView::resizeEvent(QResizeEvent* Event) {
  CacheValid_ = false;
  QWidget::resizeEvent(Event);
}

void TPictureView::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) {
    Pressed_ = true;
    Event->accept();
  } else {
    QWidget::mousePressEvent(Event);
  }
}

void TPictureView::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && Pressed_) {
    Pressed_ = false;
    // Releasing outside the view cancels the click, as with a button.
    if (rect().contains(Event->position().toPoint())) emit clicked();
    Event->accept();
  } else {
    QWidget::mouseReleaseEvent(Event);
  }
}

}  // namespace colvarin
