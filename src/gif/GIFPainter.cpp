// The painter's run: frame order, delays, speed, looping, events and stopping.
#include "gif/GIFPainter.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"

namespace colvarin {

namespace {

class TSystemPainterClock : public TGIFPainterClock {
public:
  // The millisecond count wraps to 0 after about 49.7 days. Wait() subtracts readings as unsigned
  // values, which gives the right difference across the wrap.
  uint32_t Now() override { return timeGetTime(); }
  bool WaitFor(TSimpleEvent& Wake, int Milliseconds) override { return Wake.WaitFor(Milliseconds) == wrSignaled; }
  void Sleep(int Milliseconds) override { colvarin::Sleep(Milliseconds); }
};

}  // namespace

TGIFPainterClock& SystemPainterClock() {
  // Painters keep a plain pointer to this clock, so it is a static object that outlives the call;
  // C++ makes its first construction thread-safe.
  static TSystemPainterClock clock;
  return clock;
}

// A delay of 0 becomes 10 units and 1 becomes 3. A delay of 5000 stays as it is for a threaded
// painter and becomes 1000 for others.
int PainterFrameDelay(int DelayHundredths, bool Threaded) {
  if (DelayHundredths == 0) return kPainterDefaultDelay;
  const int delay = std::max(DelayHundredths, kPainterMinimumDelay);
  return Threaded ? delay : std::min(delay, kPainterMaximumDelay);
}

// Example: 10 units at speed 100 with an overhead of 30 give (120 - 15) * 100 = 10500, so 105 ms;
// at speed 200 it is 53 ms. A large overhead makes the result negative, meaning the painter is
// late.
std::optional<int> PainterWaitMs(int Units, int Speed, int Overhead) {
  if (Speed <= 0) return std::nullopt;
  // The division of the overhead truncates toward zero, the scaling rounds to nearest.
  const int64_t scaled = (static_cast<int64_t>(Units) * kPainterUnitMs - Overhead / 2) * 100;
  // Half the divisor is added away from zero because integer division truncates: -1460 at speed
  // 100 gives -15, while adding 50 would give -14.
  const int64_t half = Speed / 2;
  const int64_t result = scaled >= 0 ? (scaled + half) / Speed : (scaled - half) / Speed;
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(result);
}

TGIFPainter::TGIFPainter(TGIFPainter** Slot, TGIFPaintOptions Options, const TRect& Rect, TCanvas& Canvas,
                         TGIFImage& Picture)
    : TThread(true),
      Picture_(&Picture),
      Target_(&Canvas),
      TargetRect_(Rect),
      Options_(Options),
      Speed_(Picture.SpeedPercent),
      Clock_(Picture.PainterClock ? Picture.PainterClock : &SystemPainterClock()),
      OwnerSlot_(Slot) {
  if (Slot) *Slot = this;
  // Handlers are copied, as is the speed above, so later changes to the picture's own do not reach
  // this painter.
  OnPaintStart = Picture.OnPaintStart;
  OnPaintFrame = Picture.OnPaintFrame;
  OnPaintFrameDone = Picture.OnPaintFrameDone;
  OnPaintLoop = Picture.OnPaintLoop;
  OnPaintEnd = Picture.OnPaintEnd;
  if ((Options_ & gdThreaded) && (Options_ & gdAnimate) && Picture.Images().Count() > 1 && Speed_ >= 0)
    WakeEvent_ = std::make_unique<TSimpleEvent>();
  // Copies what the target shows now, so it has to run before the first frame is drawn and after
  // the options and rectangle are set.
  CreateBuffers();
  OnTerminate = [this](TObject*) { ReleasePainter(); };
}

// Defined here because the header only declares TBitmap, and destroying the buffers needs the
// complete type.
TGIFPainter::~TGIFPainter() = default;

void TGIFPainter::StartPainting() {
  if (Threaded()) Resume();
}

void TGIFPainter::StopPainting() {
  // The flag is set before the wake event, so a thread that wakes finds Terminated() true. A
  // painter that is not threaded sees the flag between two sleep slices.
  Terminate();
  if (!Threaded()) return;
  if (WakeEvent_) WakeEvent_->SetEvent();
  Priority = tpNormal;
  // A thread still suspended has to run once more to reach its end.
  if (Suspended()) Resume();
}

void TGIFPainter::ReleasePainter() {
  if (TGIFImage* picture = Picture_) {
    auto locked = picture->Painters_.LockList();
    // The slot is cleared only if it still names this painter, as another may have been stored
    // there since. After Detach() this block is skipped, so the slot is not written through.
    if (OwnerSlot_ && *OwnerSlot_ == this) *OwnerSlot_ = nullptr;
    std::erase(locked.Items, this);
    Picture_ = nullptr;
  }
  OwnerSlot_ = nullptr;
  ComposeBuffer_.reset();
  ScratchBuffer_.reset();
  SavedBackground_.reset();
  // The error of a threaded run goes to the main thread's handler, never out of the
  // thread or a destructor; a painter that is not threaded hands it to its caller.
  if (Threaded() && PendingError_ && !ErrorReported_) {
    ErrorReported_ = true;
    HandleThreadError(PendingError_);
  }
}

void TGIFPainter::RunInPaintContext(const std::function<void()>& Step) {
  // Tested here to spare a pointless call into the main thread, and again inside the step, because
  // the painter may be stopped while that call is pending.
  if (Terminated()) return;
  auto inStep = [&] {
    // A painter released meanwhile (its picture gone) has nothing left to touch.
    if (Terminated() || Picture_ == nullptr) return;
    InStep_ = true;
    // Resets the flag even when the step throws.
    struct TStepEnd {
      bool& Flag;
      ~TStepEnd() { Flag = false; }
    } stepEnd{InStep_};
    Step();
  };
  if (Threaded())
    Synchronize(inStep);
  else
    inStep();
}

void TGIFPainter::FireEvent(const TNotifyEvent& Event) {
  if (!Event) return;
  RunInPaintContext([&] { Event(this); });
}

// Copies plain values so that the run holds no pointer into the picture between steps. If the step
// is skipped, the defaults remain, with Count 0, and Run() leaves its frame loop.
TGIFPainter::TFrameFacts TGIFPainter::ReadFrame(int Index) {
  TFrameFacts facts;
  RunInPaintContext([&] {
    TGIFImage& picture = *Picture_;
    facts.Count = picture.Images().Count();
    if (Index < 0 || Index >= facts.Count) return;
    TGIFSubImage& frame = *picture.Images().SubImage(Index);
    facts.Empty = frame.Empty();
    for (int i = 0; i < frame.Extensions().Count(); ++i) {
      TGIFExtension* extension = frame.Extensions().Extension(i);
      if (const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(extension); loop && !facts.HasLoop) {
        facts.HasLoop = true;
        facts.LoopCount = loop->LoopCount;
      } else if (const auto* gce = dynamic_cast<const TGIFGraphicControlExtension*>(extension)) {
        facts.Disposal = gce->Disposal();
      }
    }
    if (const TGIFGraphicControlExtension* block = frame.ControlBlock())
      facts.DelayHundredths = block->DelayHundredths();
  });
  return facts;
}

// Delay comes in as units and is turned into milliseconds here.
void TGIFPainter::Wait(int& Delay, uint32_t& LastTime, int& PreviousWait) {
  const uint32_t now = Clock_->Now();
  if (Speed_ > 0) {
    // Time since the last reading minus the wait it included: 150 ms after a wait of 120 leaves 30
    // for drawing and events.
    const int overhead = static_cast<int>(now - LastTime) - PreviousWait;
    if (const std::optional<int> wait = PainterWaitMs(Delay, Speed_, overhead)) {
      Delay = *wait;
      PreviousWait = Delay;
    } else {
      Delay = kPainterMaximumDelay * kPainterUnitMs;
      PreviousWait = 0;
    }
  } else {
    Delay = Threaded() ? -1 : kPainterMaximumDelay * kPainterUnitMs;
  }
  LastTime = now;
  if (Threaded()) {
    // Speed 0 waits without end until woken, and a negative speed does not wait at all. After a
    // wake the wait was cut short, so the reckoning restarts from the present time.
    if ((Delay > 0 || Speed_ == 0) && WakeEvent_ && Clock_->WaitFor(*WakeEvent_, Speed_ == 0 ? -1 : Delay)) {
      PreviousWait = 0;
      LastTime = Clock_->Now();
    }
    return;
  }
  Delay = std::max(Delay, 1);
  while (Delay > 0 && !Terminated()) {
    const uint32_t start = Clock_->Now();
    Clock_->Sleep(std::min(Delay, kPainterSliceMs));
    // Measured time is subtracted, not the time asked for, since a sleep can last longer. A wait
    // of 250 ms ideally takes slices of 100, 100 and 50.
    Delay -= static_cast<int>(Clock_->Now() - start);
  }
}

void TGIFPainter::Execute() {
  try {
    Run();
  } catch (...) {
    // Whatever went wrong ends this run only; the error is reported from the main thread.
    Terminate();
    PendingError_ = std::current_exception();
  }
}

void TGIFPainter::Run() {
  const bool threaded = Threaded();
  ActiveFrame_ = 0;
  FireEvent(OnPaintStart);
  FirstFramePainted_ = false;
  // Without a looping block the animation plays once.
  int loops = 1;
  int restartFrame = 0;
  bool loopSeen = false;
  int delay = threaded ? 0 : 1;
  PreviousDisposal_ = dsKeep;
  uint32_t lastTime = Clock_->Now();
  int previousWait = 0;
  while ((loops != 0 || (Options_ & gdLoopForever)) && !Terminated()) {
    ActiveFrame_ = restartFrame;
    if (FirstFramePainted_) FireEvent(OnPaintLoop);
    do {
      const int index = ActiveFrame_;
      const TFrameFacts facts = ReadFrame(index);
      // Running past the last frame is the normal end of a pass; an empty frame ends it too.
      if (Terminated() || index >= facts.Count || facts.Empty) break;
      if (delay <= 0) {
        std::this_thread::yield();
      } else {
        // Rendering before the clock is read puts it inside the wait.
        RunInPaintContext([&] {
          if (index < Picture_->Images().Count()) Picture_->Images().SubImage(index)->RenderBitmap();
        });
        Wait(delay, lastTime, previousWait);
      }
      if (Terminated()) break;
      FireEvent(OnPaintFrame);
      if (Terminated()) break;
      Disposal_ = facts.Disposal;
      // Only the first looping block met counts, and the current pass is part of its number: 3
      // gives three passes in all. A threaded painter turns 0 into -1, which the countdown below
      // leaves alone, so it repeats until stopped.
      if (facts.HasLoop && !loopSeen) {
        loopSeen = true;
        loops = facts.LoopCount;
        restartFrame = index;
        if (threaded && (loops == 0 || (Options_ & gdLoopForever))) loops = -1;
      }
      RunInPaintContext([&] { PaintFrame(); });
      // Set after drawing, because PaintFrameBuffered() still needs the disposal of the frame
      // before.
      PreviousDisposal_ = Disposal_;
      if (Terminated()) break;
      // This delay is spent in the next round, before the following frame is drawn.
      delay = PainterFrameDelay(facts.DelayHundredths, threaded);
      FireEvent(OnPaintFrameDone);
      if (Terminated()) break;
      // Advances only if no handler moved the frame; a handler that sets 0 during frame 5 makes
      // frame 0 the next one.
      if (ActiveFrame_ == index) ActiveFrame_ = index + 1;
    } while (Options_ & gdAnimate);
    if (loops > 0) --loops;
    if (!((Options_ & gdAnimate) && (Options_ & gdLoop))) break;
  }
  ActiveFrame_ = -1;
  // Reaches the handler only when the run ends by itself, since a terminated painter fires no
  // events.
  FireEvent(OnPaintEnd);
}

}  // namespace colvarin
