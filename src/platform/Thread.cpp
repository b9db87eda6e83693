/*
 * Background threads pass calls to one main thread through a process-wide queue. Synchronize posts
 * a pointer to a record on its own stack and blocks; CheckSynchronize, run by the main thread,
 * takes the record out, runs the call and marks it done. The main thread therefore has to keep
 * calling CheckSynchronize, and WaitFor does so itself when used there. Queue state is touched
 * under the queue's lock, while callbacks run with that lock released.
 */
#include "platform/Thread.h"

#include <chrono>
#include <deque>
#include <exception>

#include "platform/Exceptions.h"

namespace colvarin {

namespace {

// Lives on the stack of the thread blocked in Synchronize, so the pointer in the queue is valid
// just until that thread sees Done under the queue's lock.
struct SyncCall {
  const std::function<void()>* Method;
  std::exception_ptr Error;
  bool Done = false;
};

struct SyncQueue {
  std::mutex Lock;
  std::condition_variable Queued;
  std::condition_variable Completed;
  std::deque<SyncCall*> Calls;
  std::function<void()> Wakeup;
  TThreadErrorHandler ErrorHandler;
  std::thread::id MainThread;
  bool MainKnown = false;
};

SyncQueue& Queue() {
  static SyncQueue queue;
  return queue;
}

}  // namespace

void TThread::SetMainThread() {
  SyncQueue& q = Queue();
  std::lock_guard g(q.Lock);
  q.MainThread = std::this_thread::get_id();
  q.MainKnown = true;
}

bool TThread::IsMainThread() {
  SyncQueue& q = Queue();
  std::lock_guard g(q.Lock);
  return q.MainKnown && q.MainThread == std::this_thread::get_id();
}

TThread::TThread(bool CreateSuspended) {
  if (!CreateSuspended) Resume();
}

TThread::~TThread() {
  // Destroying a std::thread that is still joinable ends the process, so a started thread has to
  // be either detached or joined here.
  if (Thread_.joinable()) {
    if (Thread_.get_id() == std::this_thread::get_id())
      Thread_.detach();  // a thread that frees itself
    else {
      Terminate();
      Thread_.join();
    }
  }
}

void TThread::Resume() {
  // The exchange lets one caller through, so a second Resume does nothing. If the system refuses
  // the thread, Started_ is put back and Resume can be tried again.
  if (Started_.exchange(true)) return;
  std::lock_guard start(StartLock_);
  try {
    Thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    Started_ = false;
    throw EThread(Format(SThreadCreateError, {e.what()}));
  }
}

void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    // An exception ends the thread; it is not carried to other threads.
  }
  // Set before OnTerminate runs, so the handler already sees Finished() as true. Done_ follows the
  // handler, which is why WaitFor covers it too.
  Finished_ = true;
  if (OnTerminate) {
    try {
      Synchronize(this, [this] { OnTerminate(this); });
    } catch (...) {
    }
  }
  // Read after the handler, which may still change it.
  const bool freeSelf = FreeOnTerminate;
  {
    std::lock_guard g(DoneLock_);
    Done_ = true;
  }
  DoneSignal_.notify_all();
  // Passing through the lock once means Resume has finished assigning Thread_, so the destructor
  // finds it joinable and detaches it. The inner scope releases the mutex before the object that
  // holds it goes away.
  if (freeSelf) {
    { std::lock_guard start(StartLock_); }
    delete this;
  }
}

int TThread::WaitFor() {
  if (!Started_) return ReturnValue;
  const bool main = IsMainThread();
  std::unique_lock g(DoneLock_);
  while (!Done_) {
    if (main) {
      // Keep serving synchronised calls, the thread may be waiting on one.
      g.unlock();
      // The main thread polls Done_ between short waits instead of sleeping on DoneSignal_.
      // DoneLock_ is released meanwhile so that Run can set the flag.
      CheckSynchronize(5);
      g.lock();
    } else {
      DoneSignal_.wait(g);
    }
  }
  g.unlock();
  if (Thread_.joinable() && Thread_.get_id() != std::this_thread::get_id()) Thread_.join();
  return ReturnValue;
}

void TThread::Synchronize(TThread*, const std::function<void()>& Method) {
  SyncQueue& q = Queue();
  bool direct = false;
  {
    std::lock_guard g(q.Lock);
    // Without a known main thread nobody would serve the queue: run the call here.
    direct = !q.MainKnown || q.MainThread == std::this_thread::get_id();
  }
  if (direct) {
    Method();
    return;
  }
  SyncCall call{&Method, nullptr, false};
  std::function<void()> wakeup;
  {
    std::lock_guard g(q.Lock);
    q.Calls.push_back(&call);
    // Copied so that it can be called after the lock is released; a wakeup that enters the queue
    // functions would otherwise block on the lock.
    wakeup = q.Wakeup;
  }
  q.Queued.notify_all();
  if (wakeup) wakeup();
  std::unique_lock g(q.Lock);
  // The main thread may finish the call before this wait begins; the predicate then finds Done set
  // and returns at once. It also sorts out wakeups meant for other callers, as they share
  // Completed.
  q.Completed.wait(g, [&] { return call.Done; });
  if (call.Error) std::rethrow_exception(call.Error);
}

bool CheckSynchronize(int Timeout) {
  SyncQueue& q = Queue();
  std::unique_lock g(q.Lock);
  if (!q.MainKnown) {
    q.MainKnown = true;
    q.MainThread = std::this_thread::get_id();
  }
  if (q.MainThread != std::this_thread::get_id()) return false;
  if (q.Calls.empty() && Timeout > 0)
    q.Queued.wait_for(g, std::chrono::milliseconds(Timeout), [&] { return !q.Calls.empty(); });
  bool ran = false;
  while (!q.Calls.empty()) {
    SyncCall* call = q.Calls.front();
    q.Calls.pop_front();
    g.unlock();
    try {
      (*call->Method)();
    } catch (...) {
      call->Error = std::current_exception();
    }
    g.lock();
    // Last use of the record: once the lock is free, the waiting thread may return and its stack
    // frame is gone. Error is stored earlier for the same reason.
    call->Done = true;
    ran = true;
    q.Completed.notify_all();
  }
  return ran;
}

void SetSynchronizeWakeup(std::function<void()> Wakeup) {
  SyncQueue& q = Queue();
  std::lock_guard g(q.Lock);
  q.Wakeup = std::move(Wakeup);
}

TThreadErrorHandler SetThreadErrorHandler(TThreadErrorHandler Handler) {
  SyncQueue& q = Queue();
  std::lock_guard g(q.Lock);
  std::swap(q.ErrorHandler, Handler);
  return Handler;
}

void HandleThreadError(std::exception_ptr Error) {
  SyncQueue& q = Queue();
  TThreadErrorHandler handler;
  {
    std::lock_guard g(q.Lock);
    handler = q.ErrorHandler;
  }
  if (handler && Error) handler(Error);
}

void TSimpleEvent::SetEvent() {
  {
    std::lock_guard g(Lock_);
    // The flag stays set until a waiter takes it, so an event set before anyone waits is not lost,
    // but two SetEvent calls in a row let one waiter through.
    Set_ = true;
  }
  Signal_.notify_one();
}

void TSimpleEvent::ResetEvent() {
  std::lock_guard g(Lock_);
  Set_ = false;
}

TWaitResult TSimpleEvent::WaitFor(int Timeout) {
  std::unique_lock g(Lock_);
  if (Timeout < 0)
    Signal_.wait(g, [&] { return Set_; });
  else if (!Signal_.wait_for(g, std::chrono::milliseconds(Timeout), [&] { return Set_; }))
    return wrTimeout;
  Set_ = false;
  return wrSignaled;
}

uint32_t timeGetTime() {
  using namespace std::chrono;
  // The first call fixes the start and so returns about 0. The count wraps after 2^32 ms, some
  // 49.7 days; the unsigned difference of two readings stays right across one wrap.
  static const steady_clock::time_point start = steady_clock::now();
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void Sleep(int Milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds)); }

}  // namespace colvarin
