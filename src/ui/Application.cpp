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
  // An error that ended a background thread's work (an animation that cannot be drawn)
  // is shown by the standard error box once the event loop is free again: it is handed
  // over while the main thread winds the thread up, maybe inside a paint.
  SetThreadErrorHandler([this](std::exception_ptr Error) {
    QMetaObject::invokeMethod(this, [Error] { RunCommand([Error] { std::rethrow_exception(Error); }); },
                              Qt::QueuedConnection);
  });
}

TApplication::~TApplication() {
  SetThreadErrorHandler(nullptr);
  SetSynchronizeWakeup(nullptr);
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
  bool handled = false;
  RunCommand([&] { handled = QApplication::notify(Receiver, Event); });
  return handled;
}

}  // namespace colvarin
