/*
 * Sits between a QFileSystemModel and its view and rewrites the display text of two columns with a
 * French locale. Everything else, including other roles and other source models, passes through
 * unchanged.
 */
#include "ui/FrenchFileColumns.h"

#include <QFileSystemModel>
#include <QLocale>

namespace colvarin {

namespace {
// Column numbers as QFileSystemModel lays them out.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;
}  // namespace

QVariant TFrenchFileColumns::data(const QModelIndex& Index, int Role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (Role != Qt::DisplayRole || files == nullptr || (Index.column() != kSizeColumn && Index.column() != kDateColumn))
    return QIdentityProxyModel::data(Index, Role);
  // The file model accepts only its own indexes, not the proxy's.
  const QModelIndex source = mapToSource(Index);
  const QLocale french(QLocale::French, QLocale::France);
  if (Index.column() == kDateColumn) return french.toString(files->lastModified(source), QLocale::ShortFormat);
  // Folders have no size to format and keep the model's text.
  if (files->isDir(source)) return QIdentityProxyModel::data(Index, Role);
  return french.formattedDataSize(files->size(source));
}

}  // namespace colvarin
