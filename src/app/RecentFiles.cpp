/*
 * Keeps one list of paths under a single settings key; each call opens the store afresh, and
 * adding a path rewrites the cleaned list as a whole.
 */
#include "app/RecentFiles.h"

#include <QSettings>

#include <memory>

namespace colvarin {

namespace {

const QString kKey = QStringLiteral("recent/files");

std::unique_ptr<QSettings> Store() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("colvarin"),
                                     QStringLiteral("colvarin"));
}

}  // namespace

TRecentFiles::TRecentFiles() = default;

QStringList TRecentFiles::Files() const {
  QStringList files = Store()->value(kKey).toStringList();
  files.removeAll(QString());
  files.removeDuplicates();
  while (files.size() > kCount) files.removeLast();
  return files;
}

void TRecentFiles::Add(const QString& Path) {
  QStringList files = Files();
  // Removed before it goes in front, so a listed path moves instead of doubling: adding c to a, b,
  // c gives c, a, b.
  files.removeAll(Path);
  files.prepend(Path);
  while (files.size() > kCount) files.removeLast();
  Store()->setValue(kKey, files);
}

void TRecentFiles::Clear() { Store()->remove(kKey); }

}  // namespace colvarin
