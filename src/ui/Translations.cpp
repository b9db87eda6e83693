#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>
#include <memory>

namespace colvarin {

QString TMissingFrenchTexts::translate(const char* Context, const char* SourceText, const char* /*Disambiguation*/,
                                       int /*N*/) const {
  struct Text {
    const char* Context;
    const char* English;
    const char* French;
  };
  // The file dialog's type column and its file-size units.
  static constexpr Text texts[] = {
      {"QAbstractFileIconProvider", "Folder", "Dossier"},
      {"QAbstractFileIconProvider", "Drive", "Lecteur"},
      {"QAbstractFileIconProvider", "File", "Fichier"},
      {"QAbstractFileIconProvider", "%1 File", "Fichier %1"},
      {"QFileSystemModel", "Drive", "Lecteur"},
  };
  if (Context == nullptr || SourceText == nullptr) return {};
  for (const Text& text : texts)
    if (std::strcmp(Context, text.Context) == 0 && std::strcmp(SourceText, text.English) == 0)
      return QString::fromUtf8(text.French);
  return {};
}

bool InstallFrenchTranslations(QCoreApplication& Application) {
  // The locale gives the dialogs' dates ("21 déc. 2026"), sizes ("70 octets") and file types.
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  // Installed first, searched last: Qt's own catalogue wins where it has a text.
  Application.installTranslator(new TMissingFrenchTexts(&Application));  // owned by the application
  auto qt = std::make_unique<QTranslator>(&Application);
  if (!qt->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  Application.installTranslator(qt.release());  // owned by the application
  return true;
}

}  // namespace colvarin
