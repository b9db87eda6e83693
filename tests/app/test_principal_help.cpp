/*
 * Checks the help from three sides: the help icon, the F1 key and the pages in the program's
 * resources. The first two use a form and read which page its viewer has loaded, while the third
 * walks the resource folder without a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QTextDocument>

#include "app/HelpTopics.h"
#include "app/PrincipalForm.h"
#include "ui/ExTrackBar.h"
#include "ui/HelpViewer.h"
#include "ui/IconImage.h"

namespace colvarin {
namespace {

TEST(PrincipalHelpTest, HelpIconOpensTheIndex) {
  TPrincipalForm form;
  form.Image12->Click();
  EXPECT_TRUE(form.HHComp1->isVisible());
  EXPECT_EQ(form.HHComp1->source(), QUrl(QStringLiteral("qrc:/help/index.html")));
  EXPECT_TRUE(form.HHComp1->toPlainText().contains(QStringLiteral("Colvarin 1.2"))) << "the page was found";
  form.HHComp1->close();
}

TEST(PrincipalHelpTest, F1ShowsTheTopicOfTheFocusedControl) {
  TPrincipalForm form;
  form.show();
  form.activateWindow();
  // Qt gives keyboard focus to a widget in the active window, so activation comes before setFocus.
  QApplication::setActiveWindow(&form);
  form.Panel1->setFocus();
  QCoreApplication::processEvents();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(form.Panel1, &press);
  QApplication::sendEvent(form.Panel1, &release);
  EXPECT_EQ(form.HHComp1->source().fileName(), QStringLiteral("reglages.html"));
  form.HHComp1->close();
}

TEST(PrincipalHelpTest, EveryTopicPageExistsAndLinksResolve) {
  QDir pages(QStringLiteral(":/help"));
  // Relies on the topic numbers being contiguous; a topic numbered above hcFormats would not be
  // checked.
  for (int context = hcNone; context <= hcFormats; ++context) {
    const QString page = HelpPage(context);
    EXPECT_TRUE(pages.exists(page)) << page.toStdString();
  }
  // Every link of every page points at a page that ships.
  for (const QString& name : pages.entryList({QStringLiteral("*.html")})) {
    QFile file(pages.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (auto it = link.globalMatch(html); it.hasNext();) {
      const QString target = it.next().captured(1);
      // The whole href value is looked up as a file in the help folder, so a link with a #fragment
      // or a web address would fail here.
      EXPECT_TRUE(pages.exists(target)) << name.toStdString() << " -> " << target.toStdString();
    }
  }
}

}  // namespace
}  // namespace colvarin
