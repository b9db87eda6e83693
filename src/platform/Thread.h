// Threads with synchronised calls into the main thread, a locked list,
// auto-reset events and a millisecond clock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Types.h"

namespace colvarin {

enum class TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
using enum TThreadPriority;

// A background thread. Created suspended, it runs Execute once Resume (or Start)
// is called. With FreeOnTerminate the object deletes itself after OnTerminate.
class TThread : public TObject {
public:
  explicit TThread(bool CreateSuspended);
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  std::string ClassName() const override { return "TThread"; }

  void Resume();
  void Start() { Resume(); }
  bool Suspended() const { return !Started_; }
  // Asks Execute to stop; it checks Terminated().
  void Terminate() { Terminated_ = true; }
  bool Terminated() const { return Terminated_; }
  bool Finished() const { return Finished_; }
  // Waits until Execute has returned and OnTerminate has run; returns ReturnValue.
  int WaitFor();

  bool FreeOnTerminate = false;
  TThreadPriority Priority = tpNormal;
  int ReturnValue = 0;
  // Runs in the main thread (through Synchronize) after Execute returns.
  TNotifyEvent OnTerminate;

  // Runs Method in the main thread and waits for it; from the main thread it runs at once.
  // An exception raised by Method is raised again here.
  static void Synchronize(TThread* Thread, const std::function<void()>& Method);
  void Synchronize(const std::function<void()>& Method) { Synchronize(this, Method); }

  // Marks the calling thread as the main thread (the first caller of CheckSynchronize otherwise).
  static void SetMainThread();
  static bool IsMainThread();

protected:
  virtual void Execute() = 0;

private:
  void Run();

  std::thread Thread_;
  // Held while Thread_ is set, so that a thread that frees itself at once waits for it.
  std::mutex StartLock_;
  std::atomic<bool> Started_{false};
  std::atomic<bool> Terminated_{false};
  std::atomic<bool> Finished_{false};
  std::mutex DoneLock_;
  std::condition_variable DoneSignal_;
  bool Done_ = false;
};

// Runs the synchronised calls waiting for the main thread; returns whether any ran.
// Timeout: how long to wait for a first call, in milliseconds.
bool CheckSynchronize(int Timeout = 0);
// Called whenever a synchronised call is queued (the desktop program wakes its event loop).
void SetSynchronizeWakeup(std::function<void()> Wakeup);

// An error that ended a background thread's work, handed over in the main thread: the
// desktop program shows it in its error box. Without a handler the error is dropped.
using TThreadErrorHandler = std::function<void(std::exception_ptr Error)>;
TThreadErrorHandler SetThreadErrorHandler(TThreadErrorHandler Handler);
void HandleThreadError(std::exception_ptr Error);

// A list guarded by a re-entrant lock.
template <class T>
class TThreadList {
public:
  class Locked {
  public:
    explicit Locked(TThreadList& List) : Guard_(List.Lock_), Items(List.Items_) {}
  private:
    std::unique_lock<std::recursive_mutex> Guard_;
  public:
    std::vector<T>& Items;
  };
  // Locks the list until the returned object goes out of scope.
  Locked LockList() { return Locked(*this); }
  void Add(const T& Item) {
    std::lock_guard g(Lock_);
    Items_.push_back(Item);
  }
  void Remove(const T& Item) {
    std::lock_guard g(Lock_);
    std::erase(Items_, Item);
  }
  void Clear() {
    std::lock_guard g(Lock_);
    Items_.clear();
  }
  size_t Count() {
    std::lock_guard g(Lock_);
    return Items_.size();
  }

private:
  std::recursive_mutex Lock_;
  std::vector<T> Items_;
};

enum class TWaitResult : uint8_t { wrSignaled, wrTimeout, wrAbandoned, wrError };
using enum TWaitResult;

// An event that lets one waiter through per SetEvent and resets itself.
class TSimpleEvent {
public:
  void SetEvent();
  void ResetEvent();
  // Timeout in milliseconds; negative waits for ever.
  TWaitResult WaitFor(int Timeout);

private:
  std::mutex Lock_;
  std::condition_variable Signal_;
  bool Set_ = false;
};

// Milliseconds since an arbitrary start (the multimedia clock).
uint32_t timeGetTime();
void Sleep(int Milliseconds);

}  // namespace colvarin
