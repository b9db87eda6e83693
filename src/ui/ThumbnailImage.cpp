/*
 * Paints one picture cell and turns left clicks and the activation keys into the same signal,
 * which carries the index given at construction. The setters store their value and request a
 * repaint; paintEvent then layers picture, caption band and focus frame, in that order.
 */
#include "ui/ThumbnailImage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace colvarin {

TThumbnailImage::TThumbnailImage(int Tag, QWidget* Parent) : QWidget(Parent), Tag_(Tag) {
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
}

void TThumbnailImage::SetImage(QImage Value) {
  Image_ = std::move(Value);
  update();
}

void TThumbnailImage::SetCaption(const QString& Value) {
  Caption_ = Value;
  setToolTip(Value);
  update();
}

void TThumbnailImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!Image_.isNull()) painter.drawImage(0, 0, Image_);
  if (!Caption_.isEmpty()) {
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Inside the one-pixel frame, over the bottom of the picture.
    const QRect band(1, height() - metrics.height() - 2, width() - 2, metrics.height() + 1);
    painter.fillRect(band, QColor(0, 0, 0, 150));
    painter.setPen(Qt::white);
    // Two pixels of margin on each side: a cell 100 wide has a band of 98 and elides the text
    // beyond 94.
    painter.drawText(band.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                     metrics.elidedText(Caption_, Qt::ElideMiddle, band.width() - 4));
  }
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past its rectangle at the right and bottom; without
    // the -1 those sides would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TThumbnailImage::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(Event);
    return;
  }
  Event->accept();
  emit pressed(Tag_);
}

void TThumbnailImage::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Space || Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    Event->accept();
    emit pressed(Tag_);
    return;
  }
  QWidget::keyPressEvent(Event);
}

}  // namespace colvarin
