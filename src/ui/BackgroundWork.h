// Work of a window done on a worker thread: the GUI thread keeps running its
// event loop meanwhile (the window repaints, timers fire, clicks are answered),
// and the work's value is handed back to the GUI thread when it is done.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class QWidget;

namespace colvarin {

// What the work tells the window while it runs, and how the window asks it to
// stop. Safe to use from any thread.
class TWorkProgress {
public:
  // Percent: 0 to 100, or -1 while how far the work is cannot be told.
  void Report(const QString& Stage, int Percent = -1);
  void SetPercent(int Percent) { Percent_ = Percent; }
  QString Stage() const;
  int Percent() const { return Percent_; }
  void Cancel() { Cancelled_ = true; }
  bool Cancelled() const { return Cancelled_; }

private:
  mutable std::mutex Lock_;
  QString Stage_;
  std::atomic<int> Percent_{-1};
  std::atomic<bool> Cancelled_{false};
};

class TBackgroundWork : public QObject {
  Q_OBJECT
public:
  explicit TBackgroundWork(QObject* Parent = nullptr);
  ~TBackgroundWork() override;

  // Whether a work runs: the window's commands refuse to start another.
  bool Busy() const { return Busy_; }

  // Runs Work on a worker and returns its value once it is done; the event loop
  // runs in between, with the busy cursor. An error of the work is raised again here.
  template <class T>
  T Run(const QString& Stage, std::function<T(TWorkProgress&)> Work) {
    std::optional<T> value;
    RunWork(Stage, [&](TWorkProgress& Progress) { value.emplace(Work(Progress)); });
    return std::move(*value);
  }
  void Run(const QString& Stage, const std::function<void(TWorkProgress&)>& Work) { RunWork(Stage, Work); }

  // From the work: Apply runs on the GUI thread while Run still waits (a partial
  // result shown as soon as it is made). Calls run in the order they were posted.
  void Post(std::function<void()> Apply);

  // Asks the running work to stop at its next check of Cancelled().
  void Cancel();

signals:
  // Where the work is (on the GUI thread, a few times a second, and once at the start).
  void progressed(const QString& Stage, int Percent, int ElapsedSeconds);
  // A work started (true) or ended (false).
  void busyChanged(bool Busy);

private:
  void RunWork(const QString& Stage, const std::function<void(TWorkProgress&)>& Work);

  bool Busy_ = false;
  TWorkProgress* Progress_ = nullptr;
};

}  // namespace colvarin
