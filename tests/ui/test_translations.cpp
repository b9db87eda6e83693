#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include "ui/Translations.h"

namespace colvarin {
namespace {

TEST(Translations, QtsOwnButtonsSpeakFrench) {
  ASSERT_TRUE(InstallFrenchTranslations(*QApplication::instance())) << "qt6-translations-l10n is installed by scripts/install-deps";
  QDialogButtonBox box(QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
  for (QTranslator* t : QApplication::instance()->findChildren<QTranslator*>()) QApplication::removeTranslator(t);
}

}  // namespace
}  // namespace colvarin
