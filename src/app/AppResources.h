// The program's icons and help pages, compiled in as Qt resources.
#pragma once

#include <QPixmap>
#include <QString>

namespace colvarin {

// Makes the resources reachable (once; they live in a static library).
void InitAppResources();
// One of the 32 x 32 icons by its name ("ouvrir", "quitter", ...).
QPixmap AppIcon(const QString& Name);

}  // namespace colvarin
