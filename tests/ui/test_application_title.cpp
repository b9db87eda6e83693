#include "ui/Application.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>

#include "platform/Exceptions.h"
#include "ui/ErrorBox.h"

namespace colvarin {
namespace {

// The desktop appends Qt's display name to the title of every window, which
// would turn " Ouvrir l' image " into " Ouvrir l' image  — COLVARIN 1.2" and
// "Confirmation" into "Confirmation — COLVARIN 1.2".
TEST(ApplicationTitleTest, CaptionsTheErrorBoxAndLeavesWindowTitlesAlone) {
  auto* application = qobject_cast<TApplication*>(qApp);
  ASSERT_NE(application, nullptr);
  application->SetTitle(QStringLiteral("COLVARIN 1.2"));
  EXPECT_EQ(application->Title(), QStringLiteral("COLVARIN 1.2"));
  EXPECT_NE(QGuiApplication::applicationDisplayName(), QStringLiteral("COLVARIN 1.2"));

  TErrorDisplay previous = SetErrorDisplay(nullptr);
  QString caption, text;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      caption = box->windowTitle();
      text = box->text();
      box->done(0);
    }
  });
  RunCommand([] { throw EReadError(SReadError); });
  SetErrorDisplay(std::move(previous));
  EXPECT_EQ(caption, QStringLiteral("COLVARIN 1.2"));
  EXPECT_EQ(text, QString::fromStdString(SReadError));
}

}  // namespace
}  // namespace colvarin
