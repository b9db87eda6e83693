// The pictures last opened, offered by a right click on " Ouvrir ".
#include <QFileInfo>
#include <QMenu>

#include "app/PrincipalForm.h"
#include "app/RecentFiles.h"
#include "ui/IconImage.h"

namespace colvarin {

void TPrincipalForm::BuildRecentMenu() {
  RecentMenu_ = new QMenu(this);
  RecentMenu_->setObjectName(QStringLiteral("RecentMenu"));
  RecentMenu_->setTitle(QStringLiteral("Fichiers récents"));
  RecentMenu_->setAccessibleName(QStringLiteral("Fichiers récents"));
  // Filled when it opens, so it lists what the last commands opened.
  connect(RecentMenu_, &QMenu::aboutToShow, this, [this] {
    RecentMenu_->clear();
    const QStringList files = RecentFiles_->Files();
    if (files.isEmpty()) RecentMenu_->addAction(QStringLiteral("Aucun fichier récent"))->setEnabled(false);
    for (const QString& file : files) {
      QAction* action = RecentMenu_->addAction(QFileInfo(file).fileName());
      action->setToolTip(file);
      action->setData(file);
      connect(action, &QAction::triggered, this, [this, file] { Guarded([this, file] { OpenFile(file.toStdString()); }); });
    }
  });
  // A right click elsewhere on the window still asks whether to quit.
  Image8->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Image8, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Where) { RecentMenu_->popup(Image8->mapToGlobal(Where)); });
}

}  // namespace colvarin
