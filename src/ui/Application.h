// The Qt application of the desktop program: errors that escape an event
// handler are shown by the standard error box instead of ending the program.
#pragma once

#include <QApplication>

namespace colvarin {

// The title set by TApplication::SetTitle (the application name until then).
QString ApplicationTitle();

class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int& Argc, char** Argv);
  ~TApplication() override;

  // The program's title, the error box's caption. Qt's display name stays unset:
  // the desktop would append it to the title of every window and dialog.
  QString Title() const { return ApplicationTitle(); }
  void SetTitle(const QString& Value);

  bool notify(QObject* Receiver, QEvent* Event) override;
};

}  // namespace colvarin
