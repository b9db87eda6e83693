#include "ui/HelpViewer.h"

namespace colvarin {

THelpViewer::THelpViewer(const QUrl& Folder, const QString& Index, QWidget* Parent)
    : QTextBrowser(Parent), Folder_(Folder), Index_(Index) {
  setWindowFlag(Qt::Window, true);
  setOpenExternalLinks(false);
  setOpenLinks(true);
  setAccessibleName(QStringLiteral("Aide"));
  resize(640, 560);
}

void THelpViewer::ShowIndex() { ShowPage(Index_); }

void THelpViewer::ShowPage(const QString& Page) {
  setSource(Folder_.resolved(QUrl(Page)));
  show();
  raise();
  activateWindow();
}

}  // namespace colvarin
