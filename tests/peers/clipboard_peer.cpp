// The desktop program's clipboard commands in a process of their own, for the
// test that exchanges pictures with another program over a real X server.
//   clipboard_peer copy PICTURE      opens PICTURE, " Copier " on the source pane
//   clipboard_peer copy-gif PICTURE  opens PICTURE, " Convertir ", " Copier " on the result pane
//   clipboard_peer paste OUT.bmp     " Coller " on the source pane, saves the source picture
// After a copy it prints "ready" and keeps the clipboard until its input closes.
#include <QSocketNotifier>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/PrincipalForm.h"
#include "core/PictureRegistration.h"
#include "platform/Clipboard.h"
#include "ui/Application.h"
#include "ui/IconImage.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"
#include "ui/QtClipboard.h"

int main(int argc, char** argv) {
  using namespace colvarin;
  if (argc != 3) {
    std::fprintf(stderr, "usage: clipboard_peer copy|copy-gif|paste FILE\n");
    return 2;
  }
  const std::string mode = argv[1], file = argv[2];
  RegisterPictureClasses();
  TApplication application(argc, argv);
  Clipboard().SetBackend(std::make_unique<TQtClipboardBackend>());
  int status = 0;
  {
    TPrincipalForm form;
    if (mode == "paste") {
      form.Image5->Click();
      if (form.Image1->PictureOriginal().Empty()) {
        status = 1;
      } else {
        form.Image1->PictureOriginal().SaveToFile(file);
      }
    } else {
      form.SetOpenDialogRunner([&file](TPictureFileDialog& Dialog) {
        Dialog.SetFileName(file);
        return true;
      });
      form.Image8->Click();
      if (mode == "copy-gif") {
        form.Image20->Click();
        form.Image9->Click();
      } else {
        form.Image32->Click();
      }
      std::puts("ready");
      std::fflush(stdout);
      // The X clipboard is served by its owner's event loop: keep it until told to go.
      QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
      QObject::connect(&input, &QSocketNotifier::activated, &application, [&application] {
        char byte;
        if (read(STDIN_FILENO, &byte, 1) <= 0) application.quit();
      });
      application.exec();
    }
  }
  Clipboard().SetBackend(std::make_unique<TInProcessClipboard>());
  return status;
}
