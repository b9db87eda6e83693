// The help window: HTML pages shown in a text browser, a window of its own
// placed over the window that owns it.
#pragma once

#include <QTextBrowser>
#include <QUrl>

namespace colvarin {

class THelpViewer : public QTextBrowser {
  Q_OBJECT
public:
  // Folder holds the pages (for example "qrc:/help/"); Index is the first page.
  THelpViewer(const QUrl& Folder, const QString& Index, QWidget* Parent = nullptr);

  void ShowIndex();
  // Shows one page of the folder and brings the window to the front; the first
  // time, centred over the owner's window (no window manager may place it).
  void ShowPage(const QString& Page);

protected:
  // Esc closes the window, which may have no title bar to close it by.
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void PlaceOverOwner();

  QUrl Folder_;
  QString Index_;
  bool Placed_ = false;
};

}  // namespace colvarin
