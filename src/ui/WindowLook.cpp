/*
 * Recolours a copy of the window's own palette, so its other colour roles stay, and turns on
 * background filling so that a child widget paints the colour too.
 */
#include "ui/WindowLook.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace colvarin {

void ApplyWindowLook(QWidget& Window, const QColor& Background, const QColor& Text) {
  QPalette colours = Window.palette();
  colours.setColor(QPalette::Window, Background);
  colours.setColor(QPalette::WindowText, Text);
  Window.setPalette(colours);
  Window.setAutoFillBackground(true);
  Window.setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
}

}  // namespace colvarin
