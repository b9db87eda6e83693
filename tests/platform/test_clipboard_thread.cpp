/*
 * Checks clipboard formats and picture transfer, threads that call back into the main thread, an
 * event and a locked list. The thread tests that need it first declare the calling thread to be
 * the main one; calls handed over by a worker then run there while it sits in WaitFor or
 * CheckSynchronize. Threads are created suspended, so handlers and flags can be set before Resume
 * lets them run.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/Bitmap.h"
#include "platform/Clipboard.h"
#include "platform/Exceptions.h"
#include "platform/Thread.h"

using namespace colvarin;

TEST(Clipboard, RegisteredFormatsAreStableNumbers) {
  const TClipboardFormat gif = RegisterClipboardFormat("GIF Image");
  // Registered formats start at 0xC000, clear of predefined ones such as CF_BITMAP.
  EXPECT_GE(gif, 0xC000);
  EXPECT_EQ(RegisterClipboardFormat("GIF Image"), gif);
  EXPECT_NE(RegisterClipboardFormat("PCX Image"), gif);
  EXPECT_EQ(GetClipboardFormatName(gif), "GIF Image");
}

TEST(Clipboard, BitmapGoesOnAndComesBack) {
  TBitmap b(3, 2, pf8bit);
  b.SetPixel(2, 1, clRed);
  Clipboard().Assign(&b);
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  // The picture has 8 bits a pixel, so its palette is offered as a format of its own.
  EXPECT_TRUE(Clipboard().HasFormat(CF_PALETTE));
  TBitmap back;
  back.LoadFromClipboardFormat(CF_BITMAP, nullptr, nullptr);
  EXPECT_EQ(back.Pixel(2, 1), clRed);
  EXPECT_EQ(back.PixelFormat(), pf8bit);
  EXPECT_THROW(back.LoadFromClipboardFormat(CF_TEXT, nullptr, nullptr), EInvalidGraphic);
  // The clipboard is shared state; emptying it also keeps this picture out of later tests.
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));
}

namespace {
class CountingThread : public TThread {
public:
  CountingThread() : TThread(true) {}
  std::atomic<int> Ran{0};
  // Needs no atomic: it is written while the worker waits inside Synchronize, and read only after
  // WaitFor has returned.
  bool SawMainThread = false;

protected:
  void Execute() override {
    while (!Terminated() && Ran < 3) {
      Synchronize([this] { SawMainThread = TThread::IsMainThread(); });
      ++Ran;
    }
  }
};
}  // namespace

TEST(Thread, SynchronizeRunsInTheMainThreadWhileItWaits) {
  TThread::SetMainThread();
  CountingThread t;
  bool terminated = false;
  t.OnTerminate = [&](TObject*) { terminated = TThread::IsMainThread(); };
  EXPECT_TRUE(t.Suspended());
  t.Resume();
  // WaitFor has to run the three synchronised calls while it waits, otherwise each thread would
  // wait for the other.
  t.WaitFor();
  EXPECT_EQ(t.Ran, 3);
  EXPECT_TRUE(t.SawMainThread);
  EXPECT_TRUE(terminated);
}

TEST(Thread, ExceptionsOfSynchronisedCallsReachTheCaller) {
  TThread::SetMainThread();
  struct Thrower : TThread {
    Thrower() : TThread(true) {}
    bool Caught = false;
    void Execute() override {
      try {
        // The throw happens in the main thread, inside WaitFor, yet it must surface here in the
        // worker and not out of WaitFor.
        Synchronize([] { throw EAbort("stop"); });
      } catch (const EAbort&) {
        Caught = true;
      }
    }
  } t;
  t.Resume();
  t.WaitFor();
  EXPECT_TRUE(t.Caught);
}

TEST(SimpleEvent, ReleasesOneWaitAndResets) {
  TSimpleEvent e;
  EXPECT_EQ(e.WaitFor(1), wrTimeout);
  e.SetEvent();
  EXPECT_EQ(e.WaitFor(0), wrSignaled);
  // The successful wait used up the signal, so the next wait times out again.
  EXPECT_EQ(e.WaitFor(1), wrTimeout);
}

TEST(ThreadList, LockedAccessSeesItems) {
  TThreadList<int> list;
  list.Add(1);
  list.Add(2);
  {
    auto locked = list.LockList();
    list.Remove(1);  // the lock is re-entrant
    // Items shows the list itself and not a copy, so the removal is visible through the lock
    // already held.
    EXPECT_EQ(locked.Items.size(), 1u);
  }
  EXPECT_EQ(list.Count(), 1u);
}

TEST(Thread, FreeOnTerminateDeletesTheThreadAfterItsTerminateEvent) {
  TThread::SetMainThread();
  struct SelfFreeing : TThread {
    explicit SelfFreeing(std::atomic<bool>& Gone) : TThread(true), Gone_(Gone) {}
    // The flag lives in the test and outlives the object. After Resume the pointer may dangle at
    // any moment, so this is how the test learns of the deletion.
    ~SelfFreeing() override { Gone_ = true; }
    void Execute() override {}
    std::atomic<bool>& Gone_;
  };
  std::atomic<bool> gone{false};
  bool terminated = false;
  auto* thread = new SelfFreeing(gone);  // owns itself from Resume on
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [&](TObject*) { terminated = true; };
  thread->Resume();
  // The main thread must keep serving calls for the terminate event to run. Five seconds bound the
  // loop if it never does, and the unsigned difference stays right when the clock wraps.
  const uint32_t start = timeGetTime();
  while (!gone && timeGetTime() - start < 5000) CheckSynchronize(10);
  EXPECT_TRUE(terminated);
  EXPECT_TRUE(gone);
}

TEST(Thread, AThreadThatFreesItselfAtOnceWaitsUntilItIsStarted) {
  // Without a terminate event the thread frees itself the moment Execute returns,
  // maybe while Resume is still storing the thread's handle (ThreadSanitizer sees it).
  for (int i = 0; i < 50; ++i) {
    // Whether the thread ends before Resume is done depends on timing, hence the many rounds.
    struct Instant : TThread {
      explicit Instant(std::atomic<int>& Gone) : TThread(true), Gone_(Gone) {}
      ~Instant() override { ++Gone_; }
      void Execute() override {}
      std::atomic<int>& Gone_;
    };
    std::atomic<int> gone{0};
    auto* thread = new Instant(gone);  // owns itself from Resume on
    thread->FreeOnTerminate = true;
    thread->Resume();
    const uint32_t start = timeGetTime();
    while (gone == 0 && timeGetTime() - start < 5000) CheckSynchronize(1);
    ASSERT_EQ(gone, 1) << i;
  }
}

TEST(Thread, ErrorsOfBackgroundWorkGoToTheHandlerOfTheMainThread) {
  std::vector<std::string> seen;
  const TThreadErrorHandler previous = SetThreadErrorHandler([&](std::exception_ptr Error) {
    try {
      // An exception_ptr gives access to its exception only by rethrowing it.
      std::rethrow_exception(Error);
    } catch (const Exception& e) {
      seen.push_back(e.what());
    }
  });
  HandleThreadError(std::make_exception_ptr(EInvalidGraphic("cannot draw")));
  HandleThreadError(nullptr);  // nothing to report
  // Setting a handler returns the one it replaces, here the lambda above. It refers to the local
  // seen, so it must not stay installed after the test.
  const TThreadErrorHandler mine = SetThreadErrorHandler(previous);
  EXPECT_EQ(seen, std::vector<std::string>{"cannot draw"});
  EXPECT_TRUE(static_cast<bool>(mine));
  // Without a handler an error is dropped quietly.
  SetThreadErrorHandler(nullptr);
  HandleThreadError(std::make_exception_ptr(EInvalidGraphic("dropped")));
  SetThreadErrorHandler(previous);
}
