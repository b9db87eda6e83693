// A 32 x 32 icon picture that runs a command on a left click.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace colvarin {

class TIconImage : public QWidget {
  Q_OBJECT
public:
  // The hint names the command; trimmed, it is the accessible name. The window
  // sets the tool tip, which adds the command's key.
  TIconImage(const QPixmap& Picture, const QString& Hint, QWidget* Parent = nullptr);

  const QString& Hint() const { return Hint_; }
  void SetHint(const QString& Value);
  const QPixmap& Picture() const { return Picture_; }

  // What a left click does, for code that drives the window.
  void Click() { emit clicked(); }

signals:
  void clicked();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  QPixmap Picture_;
  QString Hint_;
  bool Pressed_ = false;
};

}  // namespace colvarin
