/*
 * Shows help pages in a top-level text browser. ShowIndex goes through ShowPage, which loads the
 * page, shows the window, places it the first time only, then raises it, so a position the user
 * chose later is kept.
 */
#include "ui/HelpViewer.h"

#include <QKeyEvent>
#include <QScreen>
#include <algorithm>

namespace colvarin {

THelpViewer::THelpViewer(const QUrl& Folder, const QString& Index, QWidget* Parent)
    : QTextBrowser(Parent), Folder_(Folder), Index_(Index) {
  // Without this flag a viewer with a parent would be embedded inside it.
  setWindowFlag(Qt::Window, true);
  setOpenExternalLinks(false);
  setOpenLinks(true);
  setAccessibleName(QStringLiteral("Aide"));
  resize(640, 560);
}

void THelpViewer::ShowIndex() { ShowPage(Index_); }

void THelpViewer::ShowPage(const QString& Page) {
  // The folder needs its trailing slash: "qrc:/help/" with "a.html" gives "qrc:/help/a.html",
  // while "qrc:/help" would lose its last segment.
  setSource(Folder_.resolved(QUrl(Page)));
  show();
  // Placed once shown, when its frame is known.
  if (!Placed_) {
    Placed_ = true;
    PlaceOverOwner();
  }
  raise();
  activateWindow();
}

// Centres on the parent's window when that is visible, otherwise on the screen.
void THelpViewer::PlaceOverOwner() {
  const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  const QRect screenArea = screen() != nullptr ? screen()->availableGeometry() : QRect();
  const QRect area = owner != nullptr && owner->isVisible() ? owner->frameGeometry() : screenArea;
  if (area.isEmpty()) return;
  QRect placed = frameGeometry();
  placed.moveCenter(area.center());
  if (!screenArea.isEmpty()) {
    // Kept on the screen, its top-left corner first.
    placed.moveRight(std::min(placed.right(), screenArea.right()));
    placed.moveBottom(std::min(placed.bottom(), screenArea.bottom()));
    // Left and top come last so that they win when the window is larger than the screen: 1000 wide
    // on 800, the right limit puts the left edge at -200 and this brings it back to 0.
    placed.moveLeft(std::max(placed.left(), screenArea.left()));
    placed.moveTop(std::max(placed.top(), screenArea.top()));
  }
  move(placed.topLeft());
}

void THelpViewer::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QTextBrowser::keyPressEvent(Event);
}

}  // namespace colvarin
