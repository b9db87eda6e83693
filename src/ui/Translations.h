// Qt's own texts (file dialogs, standard buttons) in French, like the rest of the program.
#pragma once

class QCoreApplication;

namespace colvarin {

// Loads Qt's French translations when they are installed; returns whether they were.
bool InstallFrenchTranslations(QCoreApplication& Application);

}  // namespace colvarin
