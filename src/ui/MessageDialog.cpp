/*
 * Builds a modal message box with French captions and returns which button closed it. The
 * constructor turns the button flags into real buttons and records each with its result in
 * Buttons_. ButtonFor searches that list by result to choose the Esc button, and Execute searches
 * it by button to translate the click. showEvent centres the box over the given widget or, without
 * one, on the primary screen.
 */
#include "ui/MessageDialog.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "ui/Application.h"

namespace colvarin {

namespace {

// A custom kind has no caption of its own and takes the application's title.
QString CaptionOf(TMsgDlgType Kind) {
  switch (Kind) {
    case mtWarning: return QStringLiteral("Avertissement");
    case mtError: return QStringLiteral("Erreur");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirmation");
    case mtCustom: break;
  }
  return ApplicationTitle();
}

QMessageBox::Icon IconOf(TMsgDlgType Kind) {
  switch (Kind) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

struct TButtonKind {
  TMsgDlgBtn Button;
  const char* Caption;
  QMessageBox::ButtonRole Role;
  TModalResult Result;
};

// The order matters: buttons are added in it, and the first one requested becomes the default. The
// ampersand marks the keyboard shortcut letter.
constexpr TButtonKind kButtons[] = {
    {mbYes, "&Oui", QMessageBox::YesRole, mrYes},
    {mbNo, "&Non", QMessageBox::NoRole, mrNo},
    {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
    {mbCancel, "Annuler", QMessageBox::RejectRole, mrCancel},
};

}  // namespace

TMessageDialog::TMessageDialog(const QString& Message, TMsgDlgType Kind, TMsgDlgButtons Buttons, QWidget* CenterOver)
    : QMessageBox(CenterOver), CenterOver_(CenterOver) {
  setWindowTitle(CaptionOf(Kind));
  setIcon(IconOf(Kind));
  setText(Message);
  setTextFormat(Qt::PlainText);
  setWindowModality(Qt::ApplicationModal);
  for (const TButtonKind& kind : kButtons) {
    if ((Buttons & kind.Button) == 0) continue;
    QPushButton* button = addButton(QString::fromUtf8(kind.Caption), kind.Role);
    // Screen readers should get "Oui", not "&Oui".
    button->setAccessibleName(QString::fromUtf8(kind.Caption).remove(QLatin1Char('&')));
    Buttons_.emplace_back(button, kind.Result);
  }
  // With no known flag set the box still gets an OK button, so the list is never empty when
  // front() is read below.
  if (Buttons_.empty()) {
    QPushButton* ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    Buttons_.emplace_back(ok, mrOk);
  }
  // For No and Cancel together, Enter means No, since it comes first in the table.
  setDefaultButton(qobject_cast<QPushButton*>(Buttons_.front().first));
  QAbstractButton* escape = nullptr;
  // Esc takes the least committal answer available: Cancel, else No, else OK. A Yes/No box
  // therefore closes as No.
  for (TModalResult r : {mrCancel, mrNo, mrOk})
    if (!escape) escape = ButtonFor(r);
  setEscapeButton(escape);
}

QAbstractButton* TMessageDialog::ButtonFor(TModalResult Result) const {
  for (const auto& [button, result] : Buttons_)
    if (result == Result) return button;
  return nullptr;
}

// With custom buttons the return value of exec() does not identify the answer, so the clicked
// button is looked up instead. Closing without a recorded button counts as mrCancel.
TModalResult TMessageDialog::Execute() {
  exec();
  QAbstractButton* pressed = clickedButton();
  for (const auto& [button, result] : Buttons_)
    if (button == pressed) return result;
  return mrCancel;
}

void TMessageDialog::showEvent(QShowEvent* Event) {
  // The base class goes first, so that the box has its final size when it is measured below.
  QMessageBox::showEvent(Event);
  QRect area;
  if (CenterOver_ != nullptr)
    area = CenterOver_->frameGeometry();
  else if (const QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  if (!area.isNull()) {
    const QSize size = frameGeometry().size();
    // A box wider than its owner sticks out equally on both sides: 400 over an owner 300 wide at x
    // = 100 starts at 50.
    move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
  }
}

TModalResult MessageDlgCentered(const QString& Message, TMsgDlgType Kind, TMsgDlgButtons Buttons,
                                QWidget* CenterOver) {
  TMessageDialog dialog(Message, Kind, Buttons, CenterOver);
  return dialog.Execute();
}

}  // namespace colvarin
