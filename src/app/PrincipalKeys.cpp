// The main window's keys, and the tool tips that name each icon's command and key.
#include <QKeySequence>
#include <QShortcut>

#include "app/PrincipalForm.h"
#include "ui/IconImage.h"

namespace colvarin {

// Needs the icons to exist already, because the tool tips are built from their pointers. F1 is not
// in the table; the constructor makes its shortcut.
void TPrincipalForm::BuildShortcuts() {
  using THandler = void (TPrincipalForm::*)();
  struct TKey {
    QKeySequence Key;
    THandler Source;  // the command on the source pane, or the window's
    THandler Result;  // the same command when the result pane has the focus
  };
  // A null Result means the key does the same whichever pane has the focus.
  const TKey keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_O), &TPrincipalForm::Image8Click, nullptr},
      // " Enregistrer " always asks for the name: it is "save as" too.
      {QKeySequence(Qt::CTRL | Qt::Key_S), &TPrincipalForm::Image23Click, nullptr},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TPrincipalForm::Image23Click, nullptr},
      {QKeySequence(Qt::CTRL | Qt::Key_C), &TPrincipalForm::Image32Click, &TPrincipalForm::Image9Click},
      {QKeySequence(Qt::CTRL | Qt::Key_X), &TPrincipalForm::Image4Click, &TPrincipalForm::Image7Click},
      {QKeySequence(Qt::CTRL | Qt::Key_V), &TPrincipalForm::Image5Click, &TPrincipalForm::Image10Click},
      {QKeySequence(Qt::CTRL | Qt::Key_P), &TPrincipalForm::Image14Click, &TPrincipalForm::Image22Click},
      {QKeySequence(Qt::Key_F5), &TPrincipalForm::Image31Click, nullptr},
      {QKeySequence(Qt::CTRL | Qt::Key_Q), &TPrincipalForm::PopupMenu1Popup, nullptr},
  };
  for (const TKey& key : keys) {
    auto* shortcut = new QShortcut(key.Key, this);
    shortcut->setContext(Qt::WindowShortcut);
    // The row is captured by value because the table is gone once this function returns.
    connect(shortcut, &QShortcut::activated, this, [this, key] {
      // The focus is tested when the key is pressed: Ctrl+C runs Image9Click with the result pane
      // focused and Image32Click otherwise, while Ctrl+O always runs its Source.
      Guarded([this, key] { (this->*(key.Result != nullptr && ResultPaneFocused() ? key.Result : key.Source))(); });
    });
  }

  // Used only for the tips, so a key changed in the table above must be changed here too.
  // Ctrl+Shift+S is left out, and the tip of Image23 names Ctrl+S alone.
  const std::pair<TIconImage*, QKeySequence> named[] = {
      {Image8, QKeySequence(Qt::CTRL | Qt::Key_O)},   {Image23, QKeySequence(Qt::CTRL | Qt::Key_S)},
      {Image32, QKeySequence(Qt::CTRL | Qt::Key_C)},  {Image9, QKeySequence(Qt::CTRL | Qt::Key_C)},
      {Image4, QKeySequence(Qt::CTRL | Qt::Key_X)},   {Image7, QKeySequence(Qt::CTRL | Qt::Key_X)},
      {Image5, QKeySequence(Qt::CTRL | Qt::Key_V)},   {Image10, QKeySequence(Qt::CTRL | Qt::Key_V)},
      {Image14, QKeySequence(Qt::CTRL | Qt::Key_P)},  {Image22, QKeySequence(Qt::CTRL | Qt::Key_P)},
      {Image31, QKeySequence(Qt::Key_F5)},            {Image12, QKeySequence(Qt::Key_F1)},
      {Image18, QKeySequence(Qt::CTRL | Qt::Key_Q)},
  };
  for (TIconImage* icon : findChildren<TIconImage*>()) {
    // Starts from the accessible name, which BuildIcons sets for the help icon, giving "Aide
    // (F1)". Icons without a row in the list keep the bare name.
    QString tip = icon->accessibleName();
    for (const auto& [keyed, key] : named)
      if (keyed == icon) tip += QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
    // Tells the user that this icon does nothing, as its row in the icon table has no handler.
    if (icon == Image33) tip += QStringLiteral(" (sans effet)");
    icon->setToolTip(tip);
  }
}

}  // namespace colvarin
