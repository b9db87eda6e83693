/*
 * Drives the help window as a user would: open it over an owner, move it, close it with Esc and
 * open it again. Each test builds an owner and a viewer on an empty data page, then reads geometry
 * and visibility straight after the call or event.
 */
#include "ui/HelpViewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace colvarin {
namespace {

QUrl Pages() { return QUrl(QStringLiteral("data:")); }

// Without a window manager nothing else places the window or closes it.
TEST(HelpViewer, OpensCentredOverItsOwnerAndEscClosesIt) {
  // The offscreen screen is 800 x 800.
  for (const QRect ownerAt : {QRect(0, 0, 800, 600), QRect(60, 10, 700, 580)}) {
    QWidget owner;
    owner.setGeometry(ownerAt);
    owner.show();
    THelpViewer help(Pages(), QStringLiteral("index.html"), &owner);
    help.ShowIndex();
    ASSERT_TRUE(help.isVisible());
    EXPECT_TRUE(help.isWindow());
    const QPoint offset = help.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 5) << "centre " << help.frameGeometry().center().x() << ","
                                           << help.frameGeometry().center().y();

    // Moved by the user, it stays where it was put when shown again.
    help.move(help.pos() + QPoint(40, 30));
    // Read back from the window, so the later comparison uses the position it really took.
    const QPoint moved = help.pos();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so visibility can be checked at once.
    QApplication::sendEvent(&help, &esc);
    EXPECT_FALSE(help.isVisible()) << "Esc closes the help";
    help.ShowPage(QStringLiteral("index.html"));
    EXPECT_EQ(help.pos(), moved);
  }
}

TEST(HelpViewer, AnOwnerNearTheScreensEdgeLeavesTheHelpOnTheScreen) {
  QWidget owner;
  // The owner's centre lies near x 699 on a screen 800 wide, so plain centring would push a help
  // window wider than about 200 pixels over the right edge.
  owner.setGeometry(500, 400, 400, 300);
  owner.show();
  THelpViewer help(Pages(), QStringLiteral("index.html"), &owner);
  help.ShowIndex();
  const QRect screen = help.screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(help.frameGeometry())) << help.x() << "," << help.y();
}

TEST(HelpViewer, OtherKeysStayWithTheBrowser) {
  QWidget owner;
  owner.show();
  THelpViewer help(Pages(), QStringLiteral("index.html"), &owner);
  help.ShowIndex();
  // Shift+Esc is here to show that Escape closes the help only without a modifier.
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Escape, Qt::ShiftModifier}}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&help, &press);
    EXPECT_TRUE(help.isVisible());
  }
}

}  // namespace
}  // namespace colvarin
