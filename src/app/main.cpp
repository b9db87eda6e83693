/*
 * Starts the program, runs its event loop and takes it down in a fixed order: the application
 * object exists before the clipboard backend and the forms, and outlives both.
 */
#include "app/Forms.h"
#include "app/PrincipalForm.h"
#include "core/PictureRegistration.h"
#include "platform/Clipboard.h"
#include "platform/LargeBufferRelease.h"
#include "render/MetafilePlayer.h"
#include "ui/Application.h"
#include "ui/QtClipboard.h"
#include "ui/Translations.h"

int main(int argc, char** argv) {
  using namespace colvarin;
  ReturnLargeBuffersWhenFreed();
  RegisterPictureClasses();
  InstallMetafilePlayer();
  TApplication application(argc, argv);
  application.SetTitle(QStringLiteral("COLVARIN 1.2"));
  application.setApplicationName(QStringLiteral("colvarin"));
  InstallFrenchTranslations(application);
  Clipboard().SetBackend(std::make_unique<TQtClipboardBackend>());
  int status = 0;
  {
    // The inner block destroys the forms while the application and its clipboard backend still
    // exist; status is declared outside to survive it.
    TApplicationForms forms;
    PrincipalForm->show();
    status = application.exec();
  }
  // The desktop clipboard goes away with the application.
  Clipboard().SetBackend(std::make_unique<TInProcessClipboard>());
  return status;
}
