// Qt's own texts (file dialogs, standard buttons) in French, like the rest of the program.
#pragma once

#include <QTranslator>

class QCoreApplication;

namespace colvarin {

// The few texts of Qt's file dialogs that Qt's French catalogue leaves in English.
class TMissingFrenchTexts : public QTranslator {
public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* Context, const char* SourceText, const char* Disambiguation = nullptr,
                    int N = -1) const override;
};

// Loads Qt's French translations when they are installed, adds the texts they
// lack, and makes French the locale of dates, sizes and file types; returns
// whether Qt's catalogue was found.
bool InstallFrenchTranslations(QCoreApplication& Application);

}  // namespace colvarin
