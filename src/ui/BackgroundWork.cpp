#include "ui/BackgroundWork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <thread>

#include "platform/Exceptions.h"

namespace colvarin {

void TWorkProgress::Report(const QString& Stage, int Percent) {
  {
    std::lock_guard guard(Lock_);
    Stage_ = Stage;
  }
  Percent_ = Percent;
}

QString TWorkProgress::Stage() const {
  std::lock_guard guard(Lock_);
  return Stage_;
}

TBackgroundWork::TBackgroundWork(QObject* Parent) : QObject(Parent) {}

TBackgroundWork::~TBackgroundWork() = default;

void TBackgroundWork::Post(std::function<void()> Apply) {
  QMetaObject::invokeMethod(this, std::move(Apply), Qt::QueuedConnection);
}

void TBackgroundWork::Cancel() {
  if (Progress_ != nullptr) Progress_->Cancel();
}

void TBackgroundWork::RunWork(const QString& Stage, const std::function<void(TWorkProgress&)>& Work) {
  // One work at a time: a command that comes while one runs is refused, not queued.
  if (Busy_) throw EAbort("busy");
  TWorkProgress progress;
  progress.Report(Stage);
  Busy_ = true;
  Progress_ = &progress;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  emit busyChanged(true);
  struct TEnd {
    TBackgroundWork& Owner;
    ~TEnd() {
      Owner.Busy_ = false;
      Owner.Progress_ = nullptr;
      QApplication::restoreOverrideCursor();
      emit Owner.busyChanged(false);
    }
  } end{*this};

  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  const auto report = [&] {
    emit progressed(progress.Stage(), progress.Percent(), static_cast<int>(clock.elapsed() / 1000));
  };
  QTimer ticker;
  ticker.setInterval(100);
  connect(&ticker, &QTimer::timeout, this, report);
  ticker.start();
  report();

  std::exception_ptr error;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    try {
      Work(progress);
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    // Posted after every partial result, so those are all applied before Run returns.
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  // The application may end its event loops (the program quits) before the work is done.
  if (!done) progress.Cancel();
  worker.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace colvarin
