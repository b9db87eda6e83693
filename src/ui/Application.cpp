#include "ui/Application.h"

#include "platform/Thread.h"
#include "ui/ErrorBox.h"

namespace colvarin {

namespace {
QString& StoredTitle() {
  static QString title;
  return title;
}
}  // namespace

QString ApplicationTitle() {
  return StoredTitle().isEmpty() ? QCoreApplication::applicationName() : StoredTitle();
}

void TApplication::SetTitle(const QString& Value) { StoredTitle() = Value; }

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {
  // Background threads hand their drawing to this thread; each queued call wakes
  // the event loop, which runs it.
  TThread::SetMainThread();
  SetSynchronizeWakeup([this] {
    QMetaObject::invokeMethod(this, [] { CheckSynchronize(); }, Qt::QueuedConnection);
  });
}

TApplication::~TApplication() { SetSynchronizeWakeup(nullptr); }

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
  bool handled = false;
  RunCommand([&] { handled = QApplication::notify(Receiver, Event); });
  return handled;
}

}  // namespace colvarin
