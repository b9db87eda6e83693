/*
 * Checks the message box: its French button texts, the result each way of leaving it gives, and
 * its place over the owner. Execute blocks until the dialog is answered, so RunWith queues the
 * user's action first and lets the dialog's own event loop carry it out.
 */
#include "ui/MessageDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace colvarin {
namespace {

// Runs Action on the dialog once its modal loop runs, then returns its result.
TModalResult RunWith(TMessageDialog& Dialog, std::function<void(TMessageDialog&)> Action) {
  // Must be queued before Execute, which returns only once the dialog has closed; so Action has to
  // end the dialog itself.
  QTimer::singleShot(0, &Dialog, [&Dialog, Action] { Action(Dialog); });
  return Dialog.Execute();
}

TEST(MessageDialogTest, ConfirmationHasOuiAndNon) {
  TMessageDialog dialog(QStringLiteral("Question ?  "), mtConfirmation, mbYes | mbNo, nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirmation"));
  EXPECT_EQ(dialog.text(), QStringLiteral("Question ?  "));
  ASSERT_NE(dialog.ButtonFor(mrYes), nullptr);
  ASSERT_NE(dialog.ButtonFor(mrNo), nullptr);
  EXPECT_EQ(dialog.ButtonFor(mrYes)->text(), QStringLiteral("&Oui"));
  EXPECT_EQ(dialog.ButtonFor(mrNo)->text(), QStringLiteral("&Non"));
  // The accessible name leaves out the & that marks the shortcut letter in the text.
  EXPECT_EQ(dialog.ButtonFor(mrYes)->accessibleName(), QStringLiteral("Oui"));
  EXPECT_EQ(dialog.ButtonFor(mrOk), nullptr);
}

TEST(MessageDialogTest, AnswersFollowTheButtonAndEscapeMeansNo) {
  struct Case {
    const char* What;
    std::function<void(TMessageDialog&)> Action;
    TModalResult Expected;
  };
  const Case cases[] = {
      {"Oui clicked", [](TMessageDialog& d) { d.ButtonFor(mrYes)->click(); }, mrYes},
      {"Non clicked", [](TMessageDialog& d) { d.ButtonFor(mrNo)->click(); }, mrNo},
      {"Esc pressed",
       [](TMessageDialog& d) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&d, &esc);
       },
       mrNo},
      {"close box", [](TMessageDialog& d) { d.close(); }, mrNo},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, so no earlier answer can pass for this one.
    TMessageDialog dialog(QStringLiteral("?"), mtConfirmation, mbYes | mbNo, nullptr);
    EXPECT_EQ(RunWith(dialog, c.Action), c.Expected) << c.What;
  }
}

TEST(MessageDialogTest, CentredOverTheOwner) {
  QWidget owner;
  owner.setGeometry(100, 80, 770, 568);
  owner.show();
  TMessageDialog dialog(QStringLiteral("Voulez-vous ?"), mtConfirmation, mbYes | mbNo, &owner);
  QPoint ownerCentre, dialogCentre;
  RunWith(dialog, [&](TMessageDialog& d) {
    // Both centres are read while the dialog is on screen; the click that follows ends the loop.
    ownerCentre = owner.frameGeometry().center();
    dialogCentre = d.frameGeometry().center();
    d.ButtonFor(mrNo)->click();
  });
  // Centres are whole pixels, so odd and even sizes can differ slightly by rounding.
  EXPECT_LE((ownerCentre - dialogCentre).manhattanLength(), 2);
}

}  // namespace
}  // namespace colvarin
