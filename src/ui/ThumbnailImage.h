// One thumbnail of the batch window: a square picture that reports a left
// click (or Space / Enter) with its index; other buttons go to the window.
#pragma once

#include <QImage>
#include <QWidget>

namespace colvarin {

class TThumbnailImage : public QWidget {
  Q_OBJECT
public:
  TThumbnailImage(int Tag, QWidget* Parent = nullptr);

  int Tag() const { return Tag_; }
  const QImage& Image() const { return Image_; }
  void SetImage(QImage Value);
  // The file's name: drawn over the bottom of the cell, elided in the middle, and
  // whole in the tool tip. The image itself is left as it is.
  const QString& Caption() const { return Caption_; }
  void SetCaption(const QString& Value);

  // What a left click does, for code that drives the window.
  void Press() { emit pressed(Tag_); }

signals:
  void pressed(int Tag);

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  int Tag_;
  QImage Image_;
  QString Caption_;
};

}  // namespace colvarin
