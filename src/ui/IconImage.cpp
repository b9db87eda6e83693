/*
 * Draws a picture scaled to a fixed square and emits clicked() when a left press and its release
 * both happen on it.
 */
#include "ui/IconImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace colvarin {

TIconImage::TIconImage(const QPixmap& Picture, const QString& Hint, QWidget* Parent)
    : QWidget(Parent), Picture_(Picture) {
  setFixedSize(32, 32);
  setCursor(Qt::PointingHandCursor);
  // A click leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  SetHint(Hint);
}

void TIconImage::SetHint(const QString& Value) {
  Hint_ = Value;
  setAccessibleName(Value.trimmed());
}

void TIconImage::paintEvent(QPaintEvent*) {
  if (Picture_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(rect(), Picture_);
}

void TIconImage::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) {
    Pressed_ = true;
    Event->accept();
  } else {
    QWidget::mousePressEvent(Event);
  }
}

// Qt keeps sending the mouse to the pressed widget, so the release arrives even from outside; the
// press is then forgotten without a click, which lets the user cancel by dragging away.
void TIconImage::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && Pressed_) {
    Pressed_ = false;
    Event->accept();
    if (rect().contains(Event->position().toPoint())) emit clicked();
  } else {
    QWidget::mouseReleaseEvent(Event);
  }
}

}  // namespace colvarin
