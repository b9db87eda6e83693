// The animation painter: waits counted on a virtual clock (delays, speed, loops),
// a few waits measured on the real one, disposal methods on the buffers, stopping,
// errors of the painter thread, and pictures destroyed while they animate.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "gif/GIFPainter.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Thread.h"

namespace colvarin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr TColor Red = RGB(255, 0, 0), Green = RGB(0, 255, 0), Blue = RGB(0, 0, 255), Black = RGB(0, 0, 0),
                 White = RGB(255, 255, 255);

// Time passes only when a painter waits; every wait is written down.
class TVirtualClock : public TGIFPainterClock {
public:
  uint32_t Now() override { return Time_; }
  bool WaitFor(TSimpleEvent& Wake, int Milliseconds) override {
    Record(Waits_, Milliseconds);
    if (Milliseconds < 0) {
      Wake.WaitFor(-1);
      return true;
    }
    if (Wake.WaitFor(0) == wrSignaled) return true;
    Time_ += static_cast<uint32_t>(Milliseconds);
    return false;
  }
  void Sleep(int Milliseconds) override {
    Record(Sleeps_, Milliseconds);
    Time_ += static_cast<uint32_t>(Milliseconds);
  }
  std::vector<int> Waits() { return Copy(Waits_); }
  std::vector<int> Sleeps() { return Copy(Sleeps_); }

private:
  void Record(std::vector<int>& List, int Value) {
    std::lock_guard g(Lock_);
    List.push_back(Value);
  }
  std::vector<int> Copy(const std::vector<int>& List) {
    std::lock_guard g(Lock_);
    return List;
  }
  std::atomic<uint32_t> Time_{0};
  std::mutex Lock_;
  std::vector<int> Waits_, Sleeps_;
};

struct FrameShape {
  int Delay = 0;
  int Disposal = dsKeep;
  TColor Color = Red;
  TRect Bounds{0, 0, 4, 4};
  int TransparentIndex = -1;
};

// A 4 x 4 screen over a global map of five colours; frame 0 may carry a looping block.
std::unique_ptr<TGIFImage> Animation(const std::vector<FrameShape>& Frames, int LoopCount = -1) {
  auto gif = std::make_unique<TGIFImage>();
  for (TColor c : {Red, Green, Blue, Black, White}) gif->GlobalColorMap().Add(c);
  for (size_t i = 0; i < Frames.size(); ++i) {
    const FrameShape& shape = Frames[i];
    auto frame = std::make_unique<TGIFSubImage>(gif.get());
    frame->SetFrameBounds(shape.Bounds.Left, shape.Bounds.Top, shape.Bounds.Width(), shape.Bounds.Height());
    const int index = gif->GlobalColorMap().IndexOf(shape.Color);
    frame->SetPixelData(std::vector<uint8_t>(static_cast<size_t>(shape.Bounds.Width() * shape.Bounds.Height()),
                                             static_cast<uint8_t>(index)));
    if (i == 0 && LoopCount >= 0) {
      auto loop = std::make_unique<TGIFAppExtNSLoop>(frame.get());
      loop->LoopCount = static_cast<uint16_t>(LoopCount);
      frame->Extensions().Add(std::move(loop));
    }
    TGIFGraphicControlExtension& block = frame->EnsureControlBlock();
    block.SetDelayHundredths(static_cast<uint16_t>(shape.Delay));
    block.SetDisposal(shape.Disposal);
    if (shape.TransparentIndex >= 0) {
      block.SetTransparent(true);
      block.SetTransparentIndex(shape.TransparentIndex);
    }
    gif->Add(std::move(frame));
  }
  return gif;
}

// Serves the painters' synchronised calls until Done holds or the time is up.
bool PumpUntil(const std::function<bool()>& Done, int Milliseconds = 5000) {
  const auto end = Clock::now() + std::chrono::milliseconds(Milliseconds);
  while (!Done()) {
    if (Clock::now() > end) return false;
    CheckSynchronize(2);
  }
  return true;
}

class Painter : public ::testing::Test {
protected:
  void SetUp() override {
    TThread::SetMainThread();
    Previous_ = SetThreadErrorHandler([this](std::exception_ptr Error) {
      try {
        std::rethrow_exception(Error);
      } catch (const std::exception& e) {
        Errors.push_back(e.what());
      }
    });
  }
  void TearDown() override { SetThreadErrorHandler(Previous_); }

  // Starts a painter of Gif on Target's whole canvas and records the frames it shows.
  TGIFPainter* Start(TGIFImage& Gif, TGIFPaintOptions Options) {
    Gif.OnPaintFrame = [this](TObject* Sender) { Shown.push_back(static_cast<TGIFPainter*>(Sender)->ActiveFrame()); };
    Gif.OnPaintLoop = [this](TObject*) { ++Loops; };
    Gif.OnPaintEnd = [this](TObject*) { Ended = true; };
    TGIFPainter* painter = Gif.StartPainter(nullptr, Target.Canvas(), Options, TRect{0, 0, 4, 4});
    if (painter) painter->StartPainting();
    return painter;
  }

  TBitmap Target{4, 4, pf24bit};
  std::vector<int> Shown;
  int Loops = 0;
  bool Ended = false;
  std::vector<std::string> Errors;

private:
  TThreadErrorHandler Previous_;
};

constexpr TGIFPaintOptions kThreaded = gdThreaded | gdAnimate | gdLoop | gdTransparent;

TEST(PainterTiming, FrameDelaysInUnits) {
  struct Case {
    int Hundredths;
    bool Threaded;
    int Units;
  };
  for (const Case& c : {Case{0, true, 10}, Case{1, true, 3}, Case{2, true, 3}, Case{3, true, 3},
                        Case{500, true, 500}, Case{5000, true, 5000}, Case{5000, false, 1000},
                        Case{0, false, 10}}) {
    EXPECT_EQ(PainterFrameDelay(c.Hundredths, c.Threaded), c.Units) << c.Hundredths << " " << c.Threaded;
  }
  // Half the overhead is taken off before the speed scales the wait.
  EXPECT_EQ(PainterWaitMs(10, 100, 0), 120);
  EXPECT_EQ(PainterWaitMs(10, 100, 21), 110);
  EXPECT_EQ(PainterWaitMs(3, 200, 0), 18);
  EXPECT_EQ(PainterWaitMs(3, 100, 200), -64);
  EXPECT_EQ(PainterWaitMs(500, 0, 0), std::nullopt);
}

TEST_F(Painter, WaitsBetweenFramesFollowDelaysSpeedAndLoops) {
  struct Case {
    int Speed;
    int LoopCount;
    std::vector<int> Waits;
    int LoopEvents;
  };
  // Delays 0, 2 and 500 wait 10, 3 and 500 units; the wait after the last frame comes
  // before the first frame of the next pass, and none follows the last pass.
  const std::vector<Case> cases = {
      {100, 2, {120, 36, 6000, 120, 36}, 1},
      {200, 2, {60, 18, 3000, 60, 18}, 1},
      {100, 3, {120, 36, 6000, 120, 36, 6000, 120, 36}, 2},
  };
  for (const Case& c : cases) {
    Shown.clear();
    Loops = 0;
    Ended = false;
    TVirtualClock clock;
    auto gif = Animation({{0}, {2}, {500}}, c.LoopCount);
    gif->SpeedPercent = c.Speed;
    gif->PainterClock = &clock;
    Start(*gif, kThreaded);
    ASSERT_TRUE(PumpUntil([&] { return Ended; })) << c.Speed;
    EXPECT_EQ(clock.Waits(), c.Waits) << c.Speed << " x" << c.LoopCount;
    EXPECT_EQ(Shown.size(), 3u * static_cast<size_t>(c.LoopCount));
    EXPECT_EQ(Loops, c.LoopEvents);
    ASSERT_TRUE(PumpUntil([&] { return gif->PainterCount() == 0; }));
  }
}

TEST_F(Painter, LoopingFollowsTheExtensionOnlyWithTheLoopOption) {
  struct Case {
    TGIFPaintOptions Options;
    int LoopCount;
    size_t Frames;
  };
  for (const Case& c : {Case{kThreaded, 3, 6}, Case{kThreaded & ~gdLoop, 3, 2}, Case{kThreaded, -1, 2},
                        Case{gdAnimate | gdLoop, 0, 2}, Case{gdAnimate | gdLoop, 2, 4}}) {
    Shown.clear();
    Ended = false;
    TVirtualClock clock;
    auto gif = Animation({{5}, {5}}, c.LoopCount);
    gif->PainterClock = &clock;
    Start(*gif, c.Options);
    ASSERT_TRUE(PumpUntil([&] { return Ended; })) << c.Options;
    EXPECT_EQ(Shown.size(), c.Frames) << c.Options << " x" << c.LoopCount;
    ASSERT_TRUE(PumpUntil([&] { return gif->PainterCount() == 0; }));
  }
}

TEST_F(Painter, AHandlerMayMoveTheActiveFrame) {
  TVirtualClock clock;
  auto gif = Animation({{2}, {2}, {2}, {2}}, 1);
  gif->PainterClock = &clock;
  std::vector<int> starts;
  gif->OnPaintStart = [&](TObject* Sender) { starts.push_back(static_cast<TGIFPainter*>(Sender)->ActiveFrame()); };
  TGIFPainter* painter = gif->StartPainter(nullptr, Target.Canvas(), kThreaded, TRect{0, 0, 4, 4});
  gif->OnPaintStart = nullptr;
  gif->OnPaintFrame = [this](TObject* Sender) { Shown.push_back(static_cast<TGIFPainter*>(Sender)->ActiveFrame()); };
  painter->OnPaintFrame = gif->OnPaintFrame;
  painter->OnPaintFrameDone = [](TObject* Sender) {
    auto* p = static_cast<TGIFPainter*>(Sender);
    if (p->ActiveFrame() == 0) p->SetActiveFrame(2);
  };
  painter->OnPaintEnd = [this](TObject* Sender) {
    Ended = true;
    EXPECT_EQ(static_cast<TGIFPainter*>(Sender)->ActiveFrame(), -1);
  };
  painter->StartPainting();
  ASSERT_TRUE(PumpUntil([&] { return Ended; }));
  EXPECT_EQ(starts, std::vector<int>{0});
  EXPECT_EQ(Shown, (std::vector<int>{0, 2, 3}));
}

TEST_F(Painter, LoopCountZeroPlaysUntilStopped) {
  TVirtualClock clock;
  auto gif = Animation({{2}, {2}}, 0);
  gif->PainterClock = &clock;
  Start(*gif, kThreaded);
  ASSERT_TRUE(PumpUntil([&] { return Shown.size() >= 9; }));
  EXPECT_FALSE(Ended);
  gif->StopAllPainters();
  EXPECT_EQ(gif->PainterCount(), 0);
  const size_t shown = Shown.size();
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(Shown.size(), shown);  // nothing is painted once stopped
}

TEST_F(Painter, SpeedZeroShowsTheFirstFrameThenWaitsUntilStopped) {
  TVirtualClock clock;
  auto gif = Animation({{2}, {2}, {2}}, 0);
  gif->SpeedPercent = 0;
  gif->PainterClock = &clock;
  Start(*gif, kThreaded);
  ASSERT_TRUE(PumpUntil([&] { return clock.Waits().size() == 1; }));
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(Shown, std::vector<int>{0});
  EXPECT_EQ(clock.Waits(), std::vector<int>{-1});
  gif->StopAllPainters();
  EXPECT_EQ(gif->PainterCount(), 0);
  EXPECT_EQ(Shown, std::vector<int>{0});
}

TEST_F(Painter, NegativeSpeedShowsFramesWithoutWaiting) {
  TVirtualClock clock;
  auto gif = Animation({{100}, {100}, {100}}, 1);
  gif->SpeedPercent = -1;
  gif->PainterClock = &clock;
  Start(*gif, kThreaded);
  ASSERT_TRUE(PumpUntil([&] { return Ended; }));
  EXPECT_EQ(Shown, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(clock.Waits().empty());
}

TEST_F(Painter, PainterWithoutThreadSleepsInSlicesAndCapsTheDelay) {
  TVirtualClock clock;
  auto gif = Animation({{2}, {5000}, {0}}, 0);
  gif->PainterClock = &clock;
  Start(*gif, gdAnimate | gdLoop);
  // Runs to its end inside StartPainter; count 0 plays once here.
  EXPECT_TRUE(Ended);
  EXPECT_EQ(Shown, (std::vector<int>{0, 1, 2}));
  // The first frame waits one unit too.
  std::vector<int> expected = {12, 36};
  expected.insert(expected.end(), 120, 100);  // 1000 units, 12 s, in slices of 100 ms
  EXPECT_EQ(clock.Sleeps(), expected);
  EXPECT_EQ(gif->PainterCount(), 0);
}

// The system clock, with each wait's length as asked and as measured.
class TMeasuringClock : public TGIFPainterClock {
public:
  uint32_t Now() override { return SystemPainterClock().Now(); }
  bool WaitFor(TSimpleEvent& Wake, int Milliseconds) override {
    const auto start = Clock::now();
    const bool woken = SystemPainterClock().WaitFor(Wake, Milliseconds);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    std::lock_guard g(Lock_);
    Waits_.push_back({Milliseconds, took / 1000.0});
    return woken;
  }
  void Sleep(int Milliseconds) override { SystemPainterClock().Sleep(Milliseconds); }
  std::vector<std::pair<int, double>> Waits() {
    std::lock_guard g(Lock_);
    return Waits_;
  }

private:
  std::mutex Lock_;
  std::vector<std::pair<int, double>> Waits_;
};

TEST_F(Painter, MeasuredWaitsOnTheRealClock) {
  TMeasuringClock clock;
  auto gif = Animation({{10}, {10}, {10}}, 1);
  gif->PainterClock = &clock;
  std::vector<Clock::time_point> times;
  gif->OnPaintFrame = [&](TObject*) { times.push_back(Clock::now()); };
  TGIFPainter* painter = gif->StartPainter(nullptr, Target.Canvas(), kThreaded, TRect{0, 0, 4, 4});
  painter->OnPaintEnd = [this](TObject*) { Ended = true; };
  painter->StartPainting();
  ASSERT_TRUE(PumpUntil([&] { return Ended; }));
  // 10 units of 12 ms between frames, less half the time the painting took; each wait
  // lasts what it asked, and the frames are at least that far apart.
  const auto waits = clock.Waits();
  ASSERT_EQ(waits.size(), 2u);
  ASSERT_EQ(times.size(), 3u);
  for (size_t i = 0; i < waits.size(); ++i) {
    EXPECT_GT(waits[i].first, 0) << i;
    EXPECT_LE(waits[i].first, 120) << i;
    EXPECT_GE(waits[i].second, waits[i].first - 1.0) << i;
    const double apart = std::chrono::duration_cast<std::chrono::microseconds>(times[i + 1] - times[i]).count() / 1000.0;
    EXPECT_GE(apart, waits[i].second - 1.0) << i;
  }
}

TEST_F(Painter, StoppingWhileItWaitsEndsAtOnce) {
  auto gif = Animation({{500}, {500}}, 0);
  Start(*gif, kThreaded);
  ASSERT_TRUE(PumpUntil([&] { return Shown.size() == 1; }));
  const auto start = Clock::now();
  gif->StopAllPainters();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_EQ(gif->PainterCount(), 0);
  EXPECT_LT(took, 3000) << "the painter was waiting 6 s";
  EXPECT_EQ(Shown.size(), 1u);
}

// The colour at (3, 3) and (0, 0) of the target after each frame: frame 0 fills the
// screen, frame 1 covers only (0, 0), frame 2 only (1, 1). The target starts black.
TEST_F(Painter, DisposalMethodsOnTheTarget) {
  struct Case {
    int Disposal0;
    int Disposal1;
    TGIFPaintOptions Options;
    std::vector<TColor> At33;
    std::vector<TColor> At00;
  };
  const TRect corner{0, 0, 1, 1}, inner{1, 1, 2, 2};
  constexpr TGIFPaintOptions opaque = kThreaded & ~gdTransparent;
  const std::vector<Case> cases = {
      {dsKeep, dsKeep, kThreaded, {Red, Red, Red}, {Red, Green, Green}},
      {dsUnspecified, dsKeep, kThreaded, {Red, Red, Red}, {Red, Green, Green}},
      // Undone before frame 1: to the picture's background colour, or with transparency
      // to what the target showed before the animation.
      {dsRestoreBackground, dsKeep, opaque, {Red, White, White}, {Red, Green, Green}},
      {dsRestoreBackground, dsKeep, kThreaded, {Red, Black, Black}, {Red, Green, Green}},
      // Drawn on the target only: frame 1 comes onto what was there before.
      {dsRestorePrevious, dsKeep, kThreaded, {Red, Black, Black}, {Red, Green, Green}},
      // Restore-previous after keep: frame 1 disappears when frame 2 is shown.
      {dsKeep, dsRestorePrevious, kThreaded, {Red, Red, Red}, {Red, Green, Red}},
      {dsRestoreBackground, dsRestorePrevious, opaque, {Red, White, White}, {Red, Green, White}},
      // Values the GIF standard leaves undefined are kept like dsKeep.
      {5, dsKeep, kThreaded, {Red, Red, Red}, {Red, Green, Green}},
      {7, dsRestorePrevious, kThreaded, {Red, Red, Red}, {Red, Green, Red}},
  };
  for (const Case& c : cases) {
    Target.Canvas().Brush.Color = Black;
    Target.Canvas().FillRect(TRect{0, 0, 4, 4});
    auto gif = Animation({{0, c.Disposal0, Red}, {0, c.Disposal1, Green, corner}, {0, dsKeep, Blue, inner}}, 1);
    gif->PaintBackground = White;
    gif->SpeedPercent = -1;
    std::vector<TColor> at33, at00;
    gif->OnPaintFrameDone = [&](TObject*) {
      at33.push_back(Target.Pixel(3, 3));
      at00.push_back(Target.Pixel(0, 0));
    };
    Ended = false;
    Start(*gif, c.Options);
    ASSERT_TRUE(PumpUntil([&] { return Ended; }));
    EXPECT_EQ(at33, c.At33) << c.Disposal0 << "/" << c.Disposal1 << " options " << c.Options;
    EXPECT_EQ(at00, c.At00) << c.Disposal0 << "/" << c.Disposal1 << " options " << c.Options;
  }
}

TEST_F(Painter, TransparentFramesOverTheSavedBackground) {
  // Frame 0 restores to what the target showed before the animation (black).
  Target.Canvas().Brush.Color = Black;
  Target.Canvas().FillRect(TRect{0, 0, 4, 4});
  auto gif = Animation({{0, dsRestoreBackground, Red}, {0, dsKeep, Green, {0, 0, 4, 4}, 1}}, 1);
  gif->SpeedPercent = -1;
  TGIFPainter* painter = Start(*gif, kThreaded);
  ASSERT_NE(painter, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Ended; }));
  // Frame 1 is all transparent: the saved background shows through.
  EXPECT_EQ(Target.Pixel(2, 2), Black);
}

TEST_F(Painter, AnErrorInsideThePainterIsReportedOnceFromTheMainThread) {
  auto gif = Animation({{2}, {2}}, 0);
  int frames = 0;
  // Events run in the main thread; the error goes back to the painter thread, which
  // stops and hands it over to the main thread's handler.
  gif->OnPaintFrameDone = [&](TObject*) {
    if (++frames == 2) throw EInvalidGraphic("the frame cannot be drawn");
  };
  TGIFPainter* painter = gif->StartPainter(nullptr, Target.Canvas(), kThreaded, TRect{0, 0, 4, 4});
  ASSERT_NE(painter, nullptr);
  painter->StartPainting();
  ASSERT_TRUE(PumpUntil([&] { return gif->PainterCount() == 0; }));
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(Errors, std::vector<std::string>{"the frame cannot be drawn"});
  EXPECT_EQ(frames, 2);
}

TEST_F(Painter, AnErrorOfAPainterWithoutThreadReachesTheCaller) {
  auto gif = Animation({{2}, {2}}, 1);
  TVirtualClock clock;
  gif->PainterClock = &clock;
  gif->OnPaintFrame = [](TObject*) { throw std::runtime_error("no frame"); };
  EXPECT_THROW(gif->StartPainter(nullptr, Target.Canvas(), gdAnimate, TRect{0, 0, 4, 4}), std::runtime_error);
  EXPECT_EQ(gif->PainterCount(), 0);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(Painter, DrawStartsOnePainterPerCanvasAndRectangle) {
  auto gif = Animation({{2}, {2}}, 0);
  TBitmap view(8, 8, pf24bit);
  gif->Draw(view.Canvas(), TRect{0, 0, 8, 8});
  EXPECT_EQ(gif->PainterCount(), 1);
  // The first frame is shown before Draw returns, stretched from the whole-screen bitmap.
  EXPECT_EQ(view.Pixel(7, 7), Red);
  gif->Draw(view.Canvas(), TRect{0, 0, 8, 8});
  gif->Draw(view.Canvas(), TRect{0, 0, 4, 4});
  EXPECT_EQ(gif->PainterCount(), 1);

  // Painting on the view itself, another rectangle stops the first painter.
  gif->PaintOptions |= gdDirect;
  gif->StopAllPainters();
  gif->Draw(view.Canvas(), TRect{0, 0, 8, 8});
  TGIFPainter* first = gif->ActivePainter();
  ASSERT_NE(first, nullptr);
  gif->Draw(view.Canvas(), TRect{0, 0, 8, 8});
  EXPECT_EQ(gif->ActivePainter(), first);
  gif->Draw(view.Canvas(), TRect{0, 0, 4, 4});
  // The new painter may be allocated where the stopped one was: tell them by their rectangle.
  ASSERT_NE(gif->ActivePainter(), nullptr);
  EXPECT_EQ(gif->ActivePainter()->TargetRect(), (TRect{0, 0, 4, 4}));
  EXPECT_EQ(gif->PainterCount(), 1);
  gif->StopAllPainters();
  EXPECT_EQ(gif->ActivePainter(), nullptr);
}

TEST_F(Painter, DrawOutsideTheMainThreadShowsTheFirstFrame) {
  // No painter: nobody would run its drawing (a converter, a worker of the folder run).
  auto gif = Animation({{2, dsKeep, Green}, {2, dsKeep, Blue}}, 0);
  TBitmap view(8, 8, pf24bit);
  std::thread worker([&] { gif->Draw(view.Canvas(), TRect{0, 0, 8, 8}); });
  worker.join();
  EXPECT_EQ(gif->PainterCount(), 0);
  EXPECT_EQ(view.Pixel(4, 4), Green);
}

TEST_F(Painter, DestroyingAPictureWhileItAnimates) {
  for (TGIFPaintOptions options : {GIFImageDefaultPaintOptions, static_cast<TGIFPaintOptions>(GIFImageDefaultPaintOptions | gdDirect)}) {
    auto gif = Animation({{3, dsRestoreBackground}, {3, dsRestorePrevious}, {3}}, 0);
    int frames = 0;
    gif->OnPaintFrameDone = [&](TObject*) { ++frames; };
    gif->PaintOptions = options;
    TBitmap view(8, 8, pf24bit);
    gif->Draw(view.Canvas(), TRect{0, 0, 8, 8});
    ASSERT_TRUE(PumpUntil([&] { return frames >= 4; }));
    gif.reset();
    const int shown = frames;
    PumpUntil([] { return false; }, 60);
    EXPECT_EQ(frames, shown) << options;
  }
}

TEST_F(Painter, ClearingFromAPaintEventStopsThePainter) {
  auto gif = Animation({{2}, {2}, {2}}, 0);
  TVirtualClock clock;
  gif->PainterClock = &clock;
  TGIFImage* raw = gif.get();
  int frames = 0;
  gif->OnPaintFrameDone = [&](TObject*) {
    if (++frames == 2) raw->Clear();
  };
  TGIFPainter* painter = gif->StartPainter(nullptr, Target.Canvas(), kThreaded, TRect{0, 0, 4, 4});
  painter->StartPainting();
  ASSERT_TRUE(PumpUntil([&] { return gif->PainterCount() == 0; }));
  EXPECT_EQ(frames, 2);
  EXPECT_TRUE(gif->Empty());
}

}  // namespace
}  // namespace colvarin
