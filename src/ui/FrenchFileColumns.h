// The file dialogs' size and date columns in French: Qt writes them in the
// system's locale, which need not be the program's.
#pragma once

#include <QIdentityProxyModel>

namespace colvarin {

class TFrenchFileColumns : public QIdentityProxyModel {
  Q_OBJECT
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
};

}  // namespace colvarin
