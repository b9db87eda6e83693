/*
 * Builds a directory chooser on QFileDialog and places it in the primary screen's work area each
 * time it is shown. BrowseForFolder runs it and returns the first selected path.
 */
#include "ui/FolderDialog.h"

#include <QGuiApplication>
#include <QScreen>

namespace colvarin {

TFolderDialog::TFolderDialog(const QString& Title, QWidget* Parent) : QFileDialog(Parent, Title) {
  setObjectName(QStringLiteral("FolderDialog"));
  // Qt's own widget dialog is required, since showEvent positions this widget and a native dialog
  // would not follow it.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setOption(QFileDialog::ShowDirsOnly, true);
  setFileMode(QFileDialog::Directory);
  setAcceptMode(QFileDialog::AcceptOpen);
}

// A 1920 x 1040 area at (0, 0) and an 800 x 600 frame give (560, 220).
QPoint TFolderDialog::CentredPosition(const QRect& WorkArea, const QSize& Frame) {
  return {WorkArea.left() + WorkArea.width() / 2 - Frame.width() / 2,
          WorkArea.top() + WorkArea.height() / 2 - Frame.height() / 2};
}

void TFolderDialog::showEvent(QShowEvent* Event) {
  QFileDialog::showEvent(Event);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(CentredPosition(screen->availableGeometry(), frameGeometry().size()));
}

QString BrowseForFolder(const QString& Title, QWidget* Parent) {
  TFolderDialog dialog(Title, Parent);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace colvarin
