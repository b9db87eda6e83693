// Choosing a folder: Qt's own directory dialog, centred in the screen's work area.
#pragma once

#include <QFileDialog>

namespace colvarin {

class TFolderDialog : public QFileDialog {
  Q_OBJECT
public:
  TFolderDialog(const QString& Title, QWidget* Parent = nullptr);

  // Where the dialog goes for a frame of that size: centred in the work area.
  static QPoint CentredPosition(const QRect& WorkArea, const QSize& Frame);

protected:
  void showEvent(QShowEvent* Event) override;
};

// Shows the dialog modally; the chosen folder, or an empty text when cancelled.
QString BrowseForFolder(const QString& Title, QWidget* Parent = nullptr);

}  // namespace colvarin
