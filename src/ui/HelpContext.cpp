/*
 * Stores help numbers as a dynamic property on widgets and finds the one that applies by walking
 * up from the focused widget.
 */
#include "ui/HelpContext.h"

#include <QVariant>
#include <QWidget>

namespace colvarin {

namespace {
constexpr const char* kProperty = "colvarinHelpContext";
}

void SetHelpContext(QWidget* Widget, int Context) { Widget->setProperty(kProperty, Context); }

int HelpContext(const QWidget* Widget) {
  return Widget != nullptr ? Widget->property(kProperty).toInt() : 0;
}

int HelpContextFor(const QWidget* Focused, const QWidget* Window) {
  for (const QWidget* w = Focused; w != nullptr; w = w->parentWidget()) {
    if (const int context = HelpContext(w); context != 0) return context;
    // Parents beyond the window are not consulted.
    if (w == Window) break;
  }
  // Also covers a null Focused, or one outside the window.
  return HelpContext(Window);
}

}  // namespace colvarin
