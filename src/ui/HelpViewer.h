// The help window: HTML pages shown in a text browser.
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
  // Shows one page of the folder and brings the window to the front.
  void ShowPage(const QString& Page);

private:
  QUrl Folder_;
  QString Index_;
};

}  // namespace colvarin
