/*
 * Finds the page file name for a help context and gives the resource folder that holds the pages.
 */
#include "app/HelpTopics.h"

#include <utility>

#include "app/AppResources.h"

namespace colvarin {

QUrl HelpFolder() {
  // A qrc: address can be opened only once its resources are registered.
  InitAppResources();
  return QUrl(QStringLiteral("qrc:/help/"));
}

QString HelpPage(int Context) {
  // A new context needs an entry here, or it opens the index page without any error.
  static const std::pair<int, const char*> pages[] = {
      {hcMainWindow, "principale.html"}, {hcOuvrir, "ouvrir.html"},         {hcConvertir, "convertir.html"},
      {hcEnregistrer, "enregistrer.html"}, {hcEffacer, "effacer.html"},     {hcRafraichir, "rafraichir.html"},
      {hcCouper, "couper.html"},         {hcCopier, "copier.html"},         {hcColler, "coller.html"},
      {hcImprimer, "imprimer.html"},     {hcInformer, "informer.html"},     {hcMultiplier, "multiplier.html"},
      {hcAPropos, "apropos.html"},       {hcQuitter, "quitter.html"},       {hcReglages, "reglages.html"},
      {hcFormats, "formats.html"},
  };
  for (const auto& [context, page] : pages)
    if (context == Context) return QString::fromLatin1(page);
  return kHelpIndex;
}

}  // namespace colvarin
