/*
 * Registers the compiled-in Qt resources on first use and loads icons from them.
 */
#include "app/AppResources.h"

#include <QDir>

// At global scope, because Q_INIT_RESOURCE does not work inside a namespace.
static void InitColvarinQrc() { Q_INIT_RESOURCE(colvarin); }

namespace colvarin {

void InitAppResources() {
  static const bool done = (InitColvarinQrc(), true);
  (void)done;
}

QPixmap AppIcon(const QString& Name) {
  InitAppResources();
  return QPixmap(QStringLiteral(":/icons/") + Name + QStringLiteral(".png"));
}

}  // namespace colvarin
