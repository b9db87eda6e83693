// The Qt application of the desktop program: errors that escape an event
// handler are shown by the standard error box instead of ending the program.
#pragma once

#include <QApplication>

namespace colvarin {

class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int& Argc, char** Argv);
  ~TApplication() override;

  // The text of the task-bar button and of the error box's caption.
  QString Title() const { return applicationDisplayName(); }
  void SetTitle(const QString& Value) { setApplicationDisplayName(Value); }

  bool notify(QObject* Receiver, QEvent* Event) override;
};

}  // namespace colvarin
