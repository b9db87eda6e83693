// The help contexts of the main window and the page each one opens.
#pragma once

#include <QString>
#include <QUrl>

namespace colvarin {

enum THelpContextId : int {
  hcNone = 0,
  hcMainWindow = 100,
  hcOuvrir,
  hcConvertir,
  hcEnregistrer,
  hcEffacer,
  hcRafraichir,
  hcCouper,
  hcCopier,
  hcColler,
  hcImprimer,
  hcInformer,
  hcMultiplier,
  hcAPropos,
  hcQuitter,
  hcReglages,
  hcFormats,
};

// The folder of the help pages and the index page.
QUrl HelpFolder();
inline const QString kHelpIndex = QStringLiteral("index.html");
// The page of a context; the index for 0 and unknown contexts.
QString HelpPage(int Context);

}  // namespace colvarin
