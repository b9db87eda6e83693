// The modal message dialog: kind (icon and caption), a set of buttons, and the
// modal result of the button pressed.
#pragma once

#include <QMessageBox>
#include <QString>

namespace colvarin {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using enum TMsgDlgType;

enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = unsigned;

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The dialog itself, for callers that need to drive it. When CenterOver is given
// the dialog is centred over that window when shown.
class TMessageDialog : public QMessageBox {
  Q_OBJECT
public:
  TMessageDialog(const QString& Message, TMsgDlgType Kind, TMsgDlgButtons Buttons, QWidget* CenterOver);

  // The button of a result, or null when the dialog does not have it.
  QAbstractButton* ButtonFor(TModalResult Result) const;
  // Runs the dialog modally. Esc and the close box give the result of the
  // cancelling button: Cancel when present, else No, else OK.
  TModalResult Execute();

protected:
  void showEvent(QShowEvent* Event) override;

private:
  QWidget* CenterOver_;
  std::vector<std::pair<QAbstractButton*, TModalResult>> Buttons_;
};

// Shows the dialog modally, centred over CenterOver (the screen when null).
TModalResult MessageDlgCentered(const QString& Message, TMsgDlgType Kind, TMsgDlgButtons Buttons,
                                QWidget* CenterOver);

}  // namespace colvarin
