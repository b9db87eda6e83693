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
};

}  // namespace colvarin
