#include "batch/FrameSequence.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "batch/FrameBlocks.h"
#include "batch/FrameCoding.h"
#include "batch/SharedColours.h"
#include "batch/KeptFrames.h"
#include "batch/PictureConversion.h"
#include "batch/SizeTarget.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/UsableCores.h"

namespace colvarin {

namespace {

using TPicture = std::shared_ptr<const TBitmap>;

struct TSize {
  int Width = 0, Height = 0;
};

// The error of one picture, with its name in front; the class is kept where callers
// tell classes apart.
[[noreturn]] void RethrowNamed(const std::string& Name) {
  try {
    throw;
  } catch (const EInvalidGraphic& e) {
    throw EInvalidGraphic(Name + ": " + e.Message());
  } catch (const EOutOfMemory& e) {
    throw EOutOfMemory(Name + ": " + e.Message());
  } catch (const Exception& e) {
    throw Exception(Name + ": " + e.Message());
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(Name + ": " + SOutOfMemory);
  } catch (const std::exception& e) {
    throw Exception(Name + ": " + e.what());
  }
}

// The picture at the top left of a white screen of Size, cropped to it.
std::unique_ptr<TBitmap> OnScreen(std::unique_ptr<TBitmap> Picture, TSize Size) {
  if (Picture->Width() == Size.Width && Picture->Height() == Size.Height) return Picture;
  auto screen = std::make_unique<TBitmap>(Size.Width, Size.Height, pf24bit);
  const size_t bytes = static_cast<size_t>(std::min(Size.Width, Picture->Width())) * 3;
  for (int y = 0; y < std::min(Size.Height, Picture->Height()); ++y)
    std::memcpy(screen->ScanLine(y), Picture->ScanLine(y), bytes);
  return screen;
}

// One picture on its way: made ready by the worker that took it, coded against the
// picture before it, then written by the caller's thread in order.
// A frame's bytes, or its exact codes, which the writing puts on the shared table
// in frame order (so the table, and the file, never depend on which worker was faster).
struct TFrameResult {
  std::vector<uint8_t> Bytes;
  std::optional<TFrameCodes> Codes;
  int Delay = 0;
  // Said when it is written, so the first picture of another size is the one named.
  std::string Notice;
};

struct TSlot {
  TSlot() : PreparedResult(Prepared.get_future().share()), EncodedResult(Encoded.get_future()) {}
  std::promise<TPicture> Prepared;
  std::shared_future<TPicture> PreparedResult;
  std::promise<TFrameResult> Encoded;
  std::future<TFrameResult> EncodedResult;
};

class TPipeline {
public:
  TPipeline(TFrameSource& Source, const TAnimationSettings& Settings, const TAnimationEvents& Events)
      : Source_(Source), Settings_(Settings), Events_(Events), ScreenResult_(Screen_.get_future().share()) {
    const int cores = UsableCores();
    Workers_ = std::clamp(Settings.Workers > 0 ? Settings.Workers : cores, 1, Settings.Workers > 0 ? 64 : 8);
    // One picture's scaling and adjustment on one thread: pictures are worked on side by side.
    Conversion_.ScalePercent = Settings.ScalePercent;
    Conversion_.Brightness = Settings.Brightness;
    Conversion_.Contrast = Settings.Contrast;
    Conversion_.Saturation = Settings.Saturation;
    Conversion_.Conversion.Threads = 1;
    Loop_ = Settings.LoopCount ? Settings.LoopCount : Source.LoopCount() ? Source.LoopCount() : std::optional<int>(0);
  }

  int Run(TStream& Stream) {
    std::vector<std::thread> threads;
    for (int t = 0; t < Workers_; ++t) threads.emplace_back([this] { Work(); });
    int written = 0;
    try {
      for (;; ++written) {
        std::shared_ptr<TSlot> slot;
        {
          std::unique_lock lock(Mutex_);
          Changed_.wait(lock, [&] { return !Slots_.empty() || Ended_; });
          if (Slots_.empty()) break;
          slot = Slots_.front();
        }
        Write(slot->EncodedResult.get(), written == 0, Stream);
        {
          std::lock_guard lock(Mutex_);
          Slots_.pop_front();
        }
        Changed_.notify_all();
        if (Events_.Written) Events_.Written(written + 1);
      }
      if (written == 0) throw EInvalidGraphic("no picture to animate");
      if (Shared_) {
        // The shared table is whole only now: it replaces the one written in front.
        const int64_t end = Stream.Position();
        std::vector<uint8_t> table;
        for (const TGIFColor& c : Shared_->Colours()) table.insert(table.end(), {c.Red, c.Green, c.Blue});
        Stream.SetPosition(Start_ + kTableOffset);
        Stream.WriteBuffer(table.data(), static_cast<int64_t>(table.size()));
        Stream.SetPosition(end);
      }
      Stream.WriteByte(0x3B);
    } catch (...) {
      Stop();
      for (std::thread& t : threads) t.join();
      throw;
    }
    for (std::thread& t : threads) t.join();
    return written;
  }

private:
  // The signature and the screen descriptor come before the shared table.
  static constexpr int64_t kTableOffset = 13;
  // A frame may lose this much (a mean squared error of a channel, over the pixels it
  // changes) to the shared table rather than carry a table of its own.
  static constexpr double kSharedError = 1000.0;

  void Write(TFrameResult Result, bool First, TStream& Stream) {
    if (First) {
      // A pipe cannot take the shared table back at the end: its frames keep their own.
      try {
        Start_ = Stream.Position();
      } catch (const EStreamError&) {
        Start_ = -1;
      }
    }
    if (!Result.Notice.empty() && !Told_ && Events_.Notice) Events_.Notice(Result.Notice);
    Told_ = Told_ || !Result.Notice.empty();
    if (Result.Codes) {
      TFrameCodes& codes = *Result.Codes;
      if (First && Start_ >= 0) Shared_ = TSharedColours::StartFrom(codes);
      const bool shared = Shared_ && (First || Shared_->Take(codes, kSharedError));
      const TSize screen = ScreenResult_.get();
      Result.Bytes = FrameBytes(codes, shared ? &*Shared_ : nullptr, screen.Width, screen.Height, Result.Delay, Loop_,
                                First, Settings_.Conversion.CompressionKind);
    }
    Stream.WriteBuffer(Result.Bytes.data(), static_cast<int64_t>(Result.Bytes.size()));
  }

  void Stop() {
    {
      std::lock_guard lock(Mutex_);
      Ended_ = true;
      Slots_.clear();
    }
    Changed_.notify_all();
  }

  // The first picture failed: the others, waiting for its size, stop too.
  void Fail(std::exception_ptr Error) {
    try {
      Screen_.set_exception(Error);
    } catch (const std::future_error&) {
    }
  }

  void Work() {
    for (;;) {
      std::optional<TFrameTask> task;
      std::shared_ptr<TSlot> slot = std::make_shared<TSlot>(), previous;
      int index;
      {
        std::unique_lock lock(Mutex_);
        // A few pictures ahead of the writing at most, whatever the length of the sequence.
        Changed_.wait(lock, [&] { return Ended_ || static_cast<int>(Slots_.size()) < Workers_ + 2; });
        if (Ended_) return;
        try {
          task = Source_.Next();
        } catch (...) {
          // Written in its place: the frames before it come first.
          const std::exception_ptr error = std::current_exception();
          slot->Prepared.set_exception(error);
          slot->Encoded.set_exception(error);
          if (Taken_ == 0) Fail(error);
          Slots_.push_back(slot);
          Ended_ = true;
          Changed_.notify_all();
          return;
        }
        if (!task) {
          if (Taken_ == 0) Fail(std::make_exception_ptr(EInvalidGraphic("no picture to animate")));
          Ended_ = true;
          Changed_.notify_all();
          return;
        }
        index = Taken_++;
        if (index > 0) previous = Last_;
        Slots_.push_back(slot);
        Last_ = slot;
      }
      Changed_.notify_all();
      Handle(*task, index, *slot, std::move(previous));
    }
  }

  void Handle(TFrameTask& Task, int Index, TSlot& Slot, std::shared_ptr<TSlot> Previous) {
    bool prepared = false;
    try {
      try {
        std::unique_ptr<TBitmap> picture = Task.Load();
        Task.Load = nullptr;
        if (!picture || picture->Empty()) throw EInvalidGraphic(SInvalidImage);
        picture = ScaledAndAdjusted(std::move(picture), Conversion_);
        picture->SetPixelFormat(pf24bit);
        if (Index == 0) Screen_.set_value({picture->Width(), picture->Height()});
        const TSize screen = ScreenResult_.get();
        TFrameResult result;
        if (picture->Width() != screen.Width || picture->Height() != screen.Height)
          result.Notice = Task.Name + " is " + std::to_string(picture->Width()) + " x " +
                          std::to_string(picture->Height()) + ", not " + std::to_string(screen.Width) + " x " +
                          std::to_string(screen.Height) +
                          " as the first picture: pictures of other sizes are placed at its top left and cropped";
        const TPicture shown(OnScreen(std::move(picture), screen).release());
        Slot.Prepared.set_value(shown);
        prepared = true;
        TPicture before = Previous ? Previous->PreparedResult.get() : nullptr;
        Previous.reset();
        result.Delay = Settings_.DelayHundredths ? *Settings_.DelayHundredths
                       : Task.DelayHundredths >= 0 ? Task.DelayHundredths
                                                   : 10;
        TFrameCodes codes = CodeFrame(*shown, before.get(), Settings_.Conversion.DitherKind);
        before.reset();
        if (codes.Exact)
          result.Codes = std::move(codes);
        else
          result.Bytes = FrameBytes(codes, nullptr, screen.Width, screen.Height, result.Delay, Loop_, Index == 0,
                                    Settings_.Conversion.CompressionKind);
        Slot.Encoded.set_value(std::move(result));
      } catch (...) {
        if (Index == 0) Fail(std::current_exception());
        // When an earlier picture failed, its error is written first: only the first counts.
        RethrowNamed(Task.Name);
      }
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      if (!prepared) Slot.Prepared.set_exception(error);
      Slot.Encoded.set_exception(error);
    }
  }

  TFrameSource& Source_;
  const TAnimationSettings& Settings_;
  TFileConversion Conversion_;
  const TAnimationEvents& Events_;
  int Workers_ = 1;
  std::optional<int> Loop_;
  std::promise<TSize> Screen_;
  std::shared_future<TSize> ScreenResult_;
  // Kept by the writing alone: the shared table and where the file starts.
  std::optional<TSharedColours> Shared_;
  int64_t Start_ = 0;
  bool Told_ = false;  // by the writing
  std::mutex Mutex_;
  std::condition_variable Changed_;
  std::deque<std::shared_ptr<TSlot>> Slots_;
  std::shared_ptr<TSlot> Last_;
  int Taken_ = 0;
  bool Ended_ = false;
};

}  // namespace

int DelayForFrameRate(int Fps) { return std::max(1, (200 + Fps) / (2 * std::max(Fps, 1))); }

int WriteAnimation(TFrameSource& Source, const TAnimationSettings& Settings, TStream& Stream,
                   const TAnimationEvents& Events) {
  TPipeline pipeline(Source, Settings, Events);
  return pipeline.Run(Stream);
}

std::unique_ptr<TGIFImage> ScaledAnimation(const TGIFImage& GIF, int Percent, const TGIFConversion& Conversion) {
  auto copy = std::make_unique<TGIFImage>();
  copy->Assign(&GIF);
  TGIFFrames frames(std::move(copy), "the animation");
  TAnimationSettings settings;
  settings.ScalePercent = Percent;
  settings.Conversion = Conversion;
  settings.Conversion.Optimize = false;
  settings.Conversion.Lossy = 0;
  settings.Conversion.MaxSize = 0;
  TMemoryStream whole;
  WriteAnimation(frames, settings, whole);
  whole.SetPosition(0);
  auto scaled = std::make_unique<TGIFImage>();
  scaled->LoadFromStream(whole);
  scaled->CompressionKind = Conversion.CompressionKind;
  return scaled;
}

int SaveAnimation(TFrameSource& Source, const TAnimationSettings& Settings, const std::string& FileName,
                  const TAnimationEvents& Events, TSizeChoice* Chosen) {
  int frames = 0;
  const TGIFConversion& conversion = Settings.Conversion;
  const auto write = [&](TStream& Stream) {
    if (!conversion.Optimize && conversion.Lossy == 0 && conversion.MaxSize == 0) {
      frames = WriteAnimation(Source, Settings, Stream, Events);
      return;
    }
    // The optimisation works on the whole picture.
    TMemoryStream whole;
    frames = WriteAnimation(Source, Settings, whole, Events);
    whole.SetPosition(0);
    TGIFImage gif;
    gif.LoadFromStream(whole);
    gif.CompressionKind = conversion.CompressionKind;
    if (conversion.MaxSize > 0) {
      TSizeChoice choice;
      const std::unique_ptr<TGIFImage> fit = FitScaled(
          gif, conversion.MaxSize, [&](int Percent) { return ScaledAnimation(gif, Percent, conversion); }, choice);
      choice.ScalePercent = choice.ScalePercent * Settings.ScalePercent / 100;
      if (Chosen) *Chosen = choice;
      fit->SaveToStream(Stream);
      return;
    }
    OptimizeForWriting(gif, conversion.Lossy);
    gif.SaveToStream(Stream);
  };
  if (FileName == "-")
    SaveToDescriptor(STDOUT_FILENO, "standard output", write);
  else
    SaveFileAtomically(FileName, write);
  return frames;
}

}  // namespace colvarin
