// Picture files dropped on the main window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "app/PictureFileRead.h"
#include "app/PrincipalForm.h"
#include "app/RecentFiles.h"
#include "platform/Exceptions.h"
#include "platform/Picture.h"
#include "ui/BackgroundWork.h"
#include "ui/ImageAdapter.h"

namespace colvarin {

namespace {

// Both drag handlers use this list, so the same test decides what is accepted and what is opened.
// Web addresses and folders are left out, order is kept, and null data or data without URLs gives
// an empty list.
std::vector<std::string> LocalFiles(const QMimeData* Data) {
  std::vector<std::string> files;
  if (Data == nullptr || !Data->hasUrls()) return files;
  for (const QUrl& url : Data->urls())
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

}  // namespace

void TPrincipalForm::dragEnterEvent(QDragEnterEvent* Event) {
  // Qt sends no drop unless the enter event was accepted.
  if (!LocalFiles(Event->mimeData()).empty() && !Work_->Busy()) Event->acceptProposedAction();
}

void TPrincipalForm::dropEvent(QDropEvent* Event) {
  const std::vector<std::string> files = LocalFiles(Event->mimeData());
  if (files.empty()) return;
  Event->acceptProposedAction();
  const QPoint where = Event->position().toPoint();
  // A work may have started since the drag entered; Guarded then refuses the command.
  Guarded([this, files, where] { DropFiles(files, where); });
}

void TPrincipalForm::DropFiles(const std::vector<std::string>& FileNames, const QPoint& Where) {
  if (FileNames.empty()) return;
  // Three dropped files give 3 - 1 = 2 in this message, and only the first goes further.
  if (FileNames.size() > 1)
    AfterWork_ = QStringLiteral("%1 autre(s) fichier(s) déposé(s) ignoré(s) : un seul fichier s' ouvre à la fois")
                     .arg(FileNames.size() - 1);
  const std::string& first = FileNames.front();
  // Where and geometry() are both in window coordinates. A GIF dropped outside the result pane
  // becomes the source picture instead.
  if (Image2->geometry().contains(Where) && FileExtension(first) == "gif")
    ShowResultFile(first);
  else
    OpenFile(first);
}

void TPrincipalForm::ShowResultFile(const std::string& FileName) {
  std::unique_ptr<TGraphic> gif;
  try {
    // The reading lambda holds its own copy of the name.
    gif = Work_->Run<std::unique_ptr<TGraphic>>(
        QStringLiteral("Lecture de %1").arg(QFileInfo(QString::fromStdString(FileName)).fileName()),
        [FileName](TWorkProgress& Progress) { return ReadPictureFile(FileName, Progress); });
  } catch (...) {
    RaiseOpenFailure(FileName);
  }
  Image2->Picture().SetGraphic(std::move(gif));
}

}  // namespace colvarin
