// The animation painter: walks through a picture's frames with their delays,
// disposal methods and looping, composes them off screen where disposal needs it
// and copies the result onto a target canvas. A threaded painter only keeps time
// in its own thread; every touch of the picture, of a canvas and every event runs
// in the main thread through TThread::Synchronize.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "gif/GIFSettings.h"
#include "platform/Thread.h"
#include "platform/Types.h"

namespace colvarin {

class TBitmap;
class TCanvas;
class TGIFImage;
class TGIFSubImage;

// Where painters take the time from and how they wait. The system clock serves the
// program; tests give a virtual one to see the waits without spending them.
class TGIFPainterClock {
public:
  virtual ~TGIFPainterClock() = default;
  // Milliseconds since an arbitrary start.
  virtual uint32_t Now() = 0;
  // Threaded painters: waits up to Milliseconds (negative: without end) for Wake.
  // Returns true when Wake was set.
  virtual bool WaitFor(TSimpleEvent& Wake, int Milliseconds) = 0;
  // Painters that are not threaded wait in slices.
  virtual void Sleep(int Milliseconds) = 0;
};
TGIFPainterClock& SystemPainterClock();

// A delay unit of the painters lasts 12 ms; a frame without a delay waits 10 units,
// and no frame waits less than 3.
inline constexpr int kPainterUnitMs = 12;
inline constexpr int kPainterDefaultDelay = 10;
inline constexpr int kPainterMinimumDelay = 3;
// Painters that are not threaded wait at most 1000 units, in slices of 100 ms.
inline constexpr int kPainterMaximumDelay = 1000;
inline constexpr int kPainterSliceMs = 100;

// The units a frame waits after it is shown, from its control block's delay.
int PainterFrameDelay(int DelayHundredths, bool Threaded);
// Milliseconds to wait for Units at Speed percent, less half the time the last frame
// took beyond its wait; none when Speed is not above 0 or the result does not fit.
std::optional<int> PainterWaitMs(int Units, int Speed, int Overhead);

// While the main thread waits for painters it runs their synchronised calls, since a
// painter may be waiting in one; any other thread only yields.
void LetPaintersRun();

class TGIFPainter : public TThread {
public:
  // Stores itself in Slot when one is given. Created suspended.
  TGIFPainter(TGIFPainter** Slot, TGIFPaintOptions Options, const TRect& Rect, TCanvas& Canvas,
              TGIFImage& Picture);
  ~TGIFPainter() override;
  std::string ClassName() const override { return "TGIFPainter"; }

  // Lets a threaded painter run; nothing for others.
  void StartPainting();
  // Asks the painter to stop; a waiting painter wakes at once.
  void StopPainting();

  bool Threaded() const { return (Options_ & gdThreaded) != 0; }
  TGIFPaintOptions Options() const { return Options_; }
  int Speed() const { return Speed_; }
  TCanvas& Target() const { return *Target_; }
  const TRect& TargetRect() const { return TargetRect_; }
  // The picture painted; none once released.
  TGIFImage* Picture() const { return Picture_; }
  // The frame being shown, -1 when not painting. Event handlers may move it.
  int ActiveFrame() const { return ActiveFrame_; }
  void SetActiveFrame(int Value) { ActiveFrame_ = Value; }
  bool FirstFramePainted() const { return FirstFramePainted_; }
  TDisposalKind Disposal() const { return Disposal_; }
  TDisposalKind PreviousDisposal() const { return PreviousDisposal_; }
  // Present only when the picture's disposal methods need them.
  const TBitmap* ComposeBuffer() const { return ComposeBuffer_.get(); }
  const TBitmap* SavedBackground() const { return SavedBackground_.get(); }
  // The error that ended the run, if any.
  std::exception_ptr PendingError() const { return PendingError_; }
  // True while one of the painter's steps runs in the main thread.
  bool InPaintContext() const { return InStep_; }

  // Leaves the picture: clears the owner slot, leaves the painter list and frees the
  // buffers. Safe to run twice. A threaded painter's error is handed to the main
  // thread's error handler here, once.
  void ReleasePainter();
  // The picture goes away: the painter forgets it without touching it.
  void Detach() { Picture_ = nullptr; }

  // The painting run.
  void Execute() override;

  TNotifyEvent OnPaintStart, OnPaintFrame, OnPaintFrameDone, OnPaintLoop, OnPaintEnd;

private:
  // What the run needs of one frame, read in the main thread.
  struct TFrameFacts {
    int Count = 0;
    bool Empty = true;
    TDisposalKind Disposal = dsKeep;
    bool HasLoop = false;
    int LoopCount = 0;
    int DelayHundredths = 0;
  };
  void Run();
  TFrameFacts ReadFrame(int Index);
  void Wait(int& Delay, uint32_t& LastTime, int& PreviousWait);
  void RunInPaintContext(const std::function<void()>& Step);
  void FireEvent(const TNotifyEvent& Event);
  void PaintFrame();
  void PaintFrameDirect(TGIFSubImage& Frame);
  void PaintFrameBuffered(TGIFSubImage& Frame);
  void RestoreFrameArea(TGIFSubImage& Frame);
  void CreateBuffers();

  TGIFImage* Picture_;
  TCanvas* Target_;
  TRect TargetRect_;
  TGIFPaintOptions Options_;
  int Speed_;
  TGIFPainterClock* Clock_;
  std::atomic<int> ActiveFrame_{-1};
  TDisposalKind Disposal_ = dsKeep;
  TDisposalKind PreviousDisposal_ = dsKeep;
  TColor Background_ = clWhite;
  std::unique_ptr<TBitmap> ComposeBuffer_;
  std::unique_ptr<TBitmap> ScratchBuffer_;
  std::unique_ptr<TBitmap> SavedBackground_;
  std::atomic<bool> FirstFramePainted_{false};
  std::unique_ptr<TSimpleEvent> WakeEvent_;
  std::exception_ptr PendingError_;
  bool ErrorReported_ = false;
  TGIFPainter** OwnerSlot_;
  bool InStep_ = false;
};

}  // namespace colvarin
