// Help contexts: a number attached to a widget that names its help topic.
#pragma once

class QWidget;

namespace colvarin {

void SetHelpContext(QWidget* Widget, int Context);
// The widget's own context, 0 when none is set.
int HelpContext(const QWidget* Widget);
// The context of the focused widget, else of the widgets that hold it, else of
// the window; 0 when none of them has one.
int HelpContextFor(const QWidget* Focused, const QWidget* Window);

}  // namespace colvarin
