// The look the program's windows share: their background and text colours and
// the 8-point font.
#pragma once

#include <QColor>

class QWidget;

namespace colvarin {

void ApplyWindowLook(QWidget& Window, const QColor& Background, const QColor& Text);

}  // namespace colvarin
