#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace colvarin {

bool InstallFrenchTranslations(QCoreApplication& Application) {
  auto* translator = new QTranslator(&Application);  // owned by the application
  if (!translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  Application.installTranslator(translator);
  return true;
}

}  // namespace colvarin
