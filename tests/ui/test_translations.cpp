/*
 * Checks that Qt's own texts appear in French once the translations are installed: a standard
 * button, and the file dialog's type, size and date columns. The fixture installs them on the
 * application, which all tests share, and undoes this afterwards so that other tests are not
 * affected.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QTranslator>
#include <QTreeView>
#include <filesystem>

#include "platform/Bitmap.h"
#include "support/TestSupport.h"
#include "ui/PictureDialogs.h"
#include "ui/Translations.h"

namespace colvarin {
namespace {

// Installs the French texts for one test and takes them away after it.
class Translations : public testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running without the texts.
    ASSERT_TRUE(InstallFrenchTranslations(*QApplication::instance()))
        << "qt6-translations-l10n is installed by scripts/install-deps";
  }
  void TearDown() override {
    // Takes away each translator that is a child of the application, whoever installed it. It is
    // removed first and deleted afterwards.
    for (QTranslator* t : QApplication::instance()->findChildren<QTranslator*>()) {
      QApplication::removeTranslator(t);
      delete t;
    }
    QLocale::setDefault(Locale_);
  }

private:
  // Filled when the fixture is built, before SetUp runs, so it holds the default locale to put
  // back.
  QLocale Locale_;
};

TEST_F(Translations, QtsOwnButtonsSpeakFrench) {
  QDialogButtonBox box(QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
}

TEST_F(Translations, TheFileDialogsColumnsSpeakFrench) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.Path() / "dossier");
  // The size is what counts: 70 bytes must read as "70 octets".
  test::WriteBytes(dir.File("petit.bmp"), std::vector<uint8_t>(70, 0));
  TPictureFileDialog dialog(TPictureFileDialog::TKind::Open);
  dialog.SetInitialDir(QString::fromStdString(dir.Path().string()));
  dialog.show();
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(tree, nullptr);
  QAbstractItemModel* rows = tree->model();
  // The folder is listed on another thread, so this polls for up to about three seconds.
  for (int i = 0; i < 300 && rows->rowCount(tree->rootIndex()) < 2; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  ASSERT_EQ(rows->rowCount(tree->rootIndex()), 2);
  // Folders come first.
  const auto cell = [&](int Row, int Column) { return rows->index(Row, Column, tree->rootIndex()).data().toString(); };
  EXPECT_EQ(cell(0, 2), QStringLiteral("Dossier"));
  EXPECT_EQ(cell(1, 1), QStringLiteral("70 octets"));
  const QString date = cell(1, 3);
  // The expected text comes from the file's own time, so the test holds on whatever day it runs.
  EXPECT_EQ(date, QLocale(QLocale::French, QLocale::France)
                      .toString(QFileInfo(QString::fromStdString(dir.File("petit.bmp"))).lastModified(),
                                QLocale::ShortFormat));
  // Checks the form separately, without relying on the locale call above.
  EXPECT_TRUE(date.contains(QLatin1Char('/'))) << date.toStdString();
  dialog.close();
}

}  // namespace
}  // namespace colvarin
