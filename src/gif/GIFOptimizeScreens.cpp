#include "gif/GIFOptimizeScreens.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "gif/DIB.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFOptimizeCodes.h"
#include "gif/GlobalTableOrder.h"
#include "gif/WorkerThreads.h"
#include "platform/CountingStream.h"

namespace colvarin {

namespace {

// A screen pixel: a colour 0x00BBGGRR, or kNone where nothing is shown.
constexpr uint32_t kNone = 0xFF000000u;

uint32_t ColourOf(TColor Color) { return static_cast<uint32_t>(Color) & 0xFFFFFFu; }

TDisposalKind DisposalOf(const TGIFSubImage& Frame) {
  const TGIFGraphicControlExtension* block = Frame.ControlBlock();
  return block ? block->Disposal() : dsUnspecified;
}

// The colours of a frame's indexes; an index beyond its table shows entry 0.
std::array<uint32_t, 256> ColoursOf(TGIFSubImage& Frame) {
  TGIFColorMap& map = Frame.ActiveMap();
  std::array<uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) colours[static_cast<size_t>(i)] = ColourOf(map.ColorAt(i < map.Count() ? i : 0));
  return colours;
}

// The part of a frame inside a screen of Width x Height.
TRect ShownRect(const TGIFSubImage& Frame, int Width, int Height) {
  return {std::max(0, Frame.Left()), std::max(0, Frame.Top()), std::min(Width, Frame.Left() + Frame.Width()),
          std::min(Height, Frame.Top() + Frame.Height())};
}

int DelayOf(const TGIFSubImage& Frame) {
  const TGIFGraphicControlExtension* block = Frame.ControlBlock();
  return block ? block->DelayHundredths() : 0;
}


// Up to 256 colours and their indexes, in the order they were added.
class TColourSet {
public:
  TColourSet() { Clear(); }
  void Clear() {
    Keys_.fill(0);
    List_.clear();
  }
  int Find(uint32_t Colour) const {
    for (size_t s = Slot(Colour);; s = (s + 1) & (kSlots - 1)) {
      if (Keys_[s] == 0) return -1;
      if (Keys_[s] == Colour + 1) return Values_[s];
    }
  }
  // The colour's index, added when new; -1 once 256 colours are there.
  int Add(uint32_t Colour) {
    size_t s = Slot(Colour);
    for (; Keys_[s] != 0; s = (s + 1) & (kSlots - 1))
      if (Keys_[s] == Colour + 1) return Values_[s];
    if (List_.size() >= 256) return -1;
    Keys_[s] = Colour + 1;
    Values_[s] = static_cast<int16_t>(List_.size());
    List_.push_back(Colour);
    return Values_[s];
  }
  // Stores Index for Colour unless the colour has one already.
  void Put(uint32_t Colour, int Index) {
    size_t s = Slot(Colour);
    for (; Keys_[s] != 0; s = (s + 1) & (kSlots - 1))
      if (Keys_[s] == Colour + 1) return;
    Keys_[s] = Colour + 1;
    Values_[s] = static_cast<int16_t>(Index);
  }
  const std::vector<uint32_t>& Colours() const { return List_; }
  int Count() const { return static_cast<int>(List_.size()); }

private:
  static constexpr size_t kSlots = 1024;
  static size_t Slot(uint32_t Colour) { return (Colour * 0x9E3779B1u) >> 22; }
  std::array<uint32_t, kSlots> Keys_;
  std::array<int16_t, kSlots> Values_{};
  std::vector<uint32_t> List_;
};

// What the input shows, frame after frame, by the rules of the GIF standard.
class TInputScreens {
public:
  explicit TInputScreens(TGIFImage& Picture)
      : Picture_(Picture), Width_(Picture.Width()), Height_(Picture.Height()),
        Screen_(static_cast<size_t>(Width_) * static_cast<size_t>(Height_), kNone) {}
  // Draws the next frame that has pixels; false after the last.
  bool Next() {
    const int count = Picture_.Images().Count();
    while (++Index_ < count && Picture_.Images().SubImage(Index_)->Empty()) {
    }
    if (Index_ >= count) return false;
    if (Pending_ == dsRestoreBackground)
      Fill(PendingRect_, kNone);
    else if (Pending_ == dsRestorePrevious)
      Screen_ = Saved_;
    TGIFSubImage& frame = *Picture_.Images().SubImage(Index_);
    Pending_ = DisposalOf(frame);
    if (Pending_ == dsRestorePrevious) Saved_ = Screen_;
    PendingRect_ = frame.BoundsRect();
    Draw(frame);
    return true;
  }
  const std::vector<uint32_t>& Screen() const { return Screen_; }
  TGIFSubImage& Frame() const { return *Picture_.Images().SubImage(Index_); }

private:
  void Fill(const TRect& Rect, uint32_t Value) {
    for (int y = std::max(0, Rect.Top); y < std::min(Height_, Rect.Bottom); ++y)
      for (int x = std::max(0, Rect.Left); x < std::min(Width_, Rect.Right); ++x)
        Screen_[static_cast<size_t>(y) * Width_ + x] = Value;
  }
  void Draw(TGIFSubImage& Frame) {
    const std::array<uint32_t, 256> colours = ColoursOf(Frame);
    const int t = Frame.TransparentIndex();
    const auto pixels = Frame.PixelData();
    for (int y = 0; y < Frame.Height(); ++y) {
      const int sy = Frame.Top() + y;
      if (sy >= Height_) break;
      const uint8_t* row = pixels.data() + static_cast<size_t>(y) * Frame.Width();
      uint32_t* screen = Screen_.data() + static_cast<size_t>(sy) * Width_;
      for (int x = 0; x < Frame.Width() && Frame.Left() + x < Width_; ++x)
        if (row[x] != t) screen[Frame.Left() + x] = colours[row[x]];
    }
  }

  TGIFImage& Picture_;
  int Width_, Height_;
  std::vector<uint32_t> Screen_, Saved_;
  int Index_ = -1;
  TDisposalKind Pending_ = dsUnspecified;
  TRect PendingRect_{};
};

// One way of making a frame: a palette, the choices of its pixels and, once planned,
// the indexes chosen and the bytes of the image data.
struct TPlanJob {
  std::vector<uint32_t> Palette;
  bool Local = false;
  int T = -1;
  int CodeSize = 2;
  bool OwnFirst = false;
  bool Exact = false;   // planned without loss
  bool Search = false;  // planned by the search for the longest strings
  bool ShortRunsDrawn = false;  // short runs of repeats drawn in their colour
  std::vector<uint16_t> Choices;
  std::vector<uint8_t> Out;
  int64_t Data = 0;
};

// Runs of fewer repeating pixels than this are also tried drawn in their colour.
constexpr size_t kShortRun = 8;
// Without loss, the search for the longest strings is tried when at least one pixel
// in this many repeats what is below.
constexpr size_t kSearchShare = 4;
// Under loss, a frame of at most this many colours is also planned exact.
constexpr int kFewColours = 32;

// What a thread counts compressed sizes with: a planner and its work rows.
struct TCounter {
  TCodePlanner Planner;
  std::vector<uint16_t> Choices;
  std::vector<uint8_t> Out;
};

// Calls Count(I, Counter) for every I below Items, side by side on as many threads
// as Pixels are worth, each with a counter of its own.
template <class F>
void CountSideBySide(size_t Items, int64_t Pixels, F&& Count) {
  const int pieces = std::max(1, std::min(PiecesFor(Pixels, kMinPixelsPerPiece), static_cast<int>(Items)));
  RunSideBySide(pieces, [&](int Piece) {
    TCounter counter;
    for (size_t i = static_cast<size_t>(Piece); i < Items; i += static_cast<size_t>(pieces)) Count(i, counter);
  });
}

// A frame of the result, before it becomes a frame of the picture.
struct TOutFrame {
  TRect Rect{};
  std::vector<uint8_t> Pixels;
  std::vector<uint32_t> Local;  // empty: the global table
  int Transparent = -1;
  int CodeSize = 0;
  int Disposal = dsUnspecified;
  int Delay = 0;
  // Kept as it was (its pixels, table and transparency).
  TGIFSubImage* Plain = nullptr;
  int64_t Bytes = 0;      // all of the frame, its control block counted roughly
  int64_t DataBytes = 0;  // its image data
};

class TScreenOptimizer {
public:
  TScreenOptimizer(TGIFImage& Picture, int Lossy)
      : Picture_(Picture), Width_(Picture.Width()), Height_(Picture.Height()), Bound_(LossyBound(Lossy)),
        Several_(Picture.Images().Count() > 1), MaxBits_(Picture.MaxBitsPerPixel()) {
    TGIFColorMap& global = Picture.GlobalColorMap();
    for (int i = 0; i < global.Count(); ++i) {
      Global_.push_back(ColourOf(global.ColorAt(i)));
      GlobalIndex_.Put(Global_.back(), i);
    }
  }

  // The frames of the result; empty when the picture cannot be composed.
  std::vector<TOutFrame> Run();
  // The bytes of the input's image data, code size byte to terminator; -1 when the
  // frame cannot be written as it is.
  int64_t PlainData(TGIFSubImage& Frame) const;

private:
  using TScreen = std::vector<uint32_t>;

  // Whether the pixel At of a target may stay as the screen below shows it. Where the
  // picture changed there, only within half the bound: an old pixel kept over a moving
  // picture costs more to the eye than a near colour the compressor chose.
  bool Same(uint32_t S, uint32_t B, size_t At) const {
    if (S == B) return true;
    if (Bound_ == 0 || ((S | B) >> 24) != 0) return false;
    const bool still = Before_ != nullptr && (*Before_)[At] == S;
    return ColourDistance(S, B) <= (still ? Bound_ : Bound_ / 2);
  }
  // The rectangle of the pixels of Target that Base does not show; false when Base
  // shows something where Target shows nothing (no frame can take it away).
  // Pixels inside Emptied count as showing nothing (the previous frame restored to the background).
  bool Changes(const TScreen& Target, const TScreen& Base, TRect& Rect, const TRect& Emptied = {}) const;
  TOutFrame Build(const TScreen& Target, const TScreen& Base, const TRect& Rect, int Delay) const;
  // Plans every job, side by side, and makes Frame of the smallest: without loss, the
  // ways with transparent pixels by the search too where Search says it pays; under
  // loss, every way exact too where ExactToo says so.
  TOutFrame Pick(std::vector<TPlanJob>& Jobs, TOutFrame Frame, bool Search, bool ExactToo) const;
  bool PlainFits(TGIFSubImage& Frame, const TScreen& Target, const TScreen& Base, const TRect& Changed) const;
  int64_t PlainBytes(TGIFSubImage& Frame) const;
  // Counts the plain form of every frame, side by side, before the frames are made.
  void CountEveryPlainData();
  int64_t CountPlainData(TGIFSubImage& Frame, TCounter& Counter) const;
  // The image descriptor, and the control block an animation's frames carry.
  int64_t Overhead(bool Transparent) const { return 10 + (Several_ || Transparent ? 8 : 0); }
  void Show(const TOutFrame& Frame, const TScreen& Base, TScreen& Shown) const;
  TScreen Cleared(const TScreen& Screen, const TRect& Rect) const {
    TScreen result = Screen;
    for (int y = Rect.Top; y < Rect.Bottom; ++y)
      std::fill_n(result.begin() + static_cast<ptrdiff_t>(y) * Width_ + Rect.Left, Rect.Right - Rect.Left, kNone);
    return result;
  }

  TGIFImage& Picture_;
  int Width_, Height_;
  int Bound_;
  bool Several_;
  std::vector<uint32_t> Global_;
  TColourSet GlobalIndex_;
  mutable TCounter Counter_;
  mutable std::vector<std::unique_ptr<TCodePlanner>> Planners_;
  // Work rows of Build, kept from one frame to the next.
  mutable std::vector<uint32_t> Targets_;
  mutable std::vector<uint8_t> Free_;
  mutable std::vector<uint16_t> Ids_;
  int MaxBits_ = 8;
  // The target before the one being made, once there is one.
  const TScreen* Before_ = nullptr;
  mutable std::unordered_map<const TGIFSubImage*, int64_t> PlainData_;
};

bool TScreenOptimizer::Changes(const TScreen& Target, const TScreen& Base, TRect& Rect, const TRect& Emptied) const {
  int left = Width_, right = -1, top = Height_, bottom = -1;
  const size_t rowBytes = static_cast<size_t>(Width_) * sizeof(uint32_t);
  for (int y = 0; y < Height_; ++y) {
    const uint32_t* s = Target.data() + static_cast<size_t>(y) * Width_;
    const uint32_t* b = Base.data() + static_cast<size_t>(y) * Width_;
    const bool emptied = y >= Emptied.Top && y < Emptied.Bottom && Emptied.Right > Emptied.Left;
    if (!emptied && std::memcmp(s, b, rowBytes) == 0) continue;
    auto same = [&](int X) {
      const uint32_t below = emptied && X >= Emptied.Left && X < Emptied.Right ? kNone : b[X];
      return Same(s[X], below, static_cast<size_t>(y) * Width_ + X);
    };
    int first = -1, last = -1;
    if (std::find(s, s + Width_, kNone) == s + Width_) {
      // Only the ends of the row's changes count: looked for from each side.
      first = 0;
      while (first < Width_ && same(first)) ++first;
      if (first == Width_) continue;
      last = Width_ - 1;
      while (last > first && same(last)) --last;
    } else {
      for (int x = 0; x < Width_; ++x) {
        if (same(x)) continue;
        if (s[x] == kNone) return false;
        if (first < 0) first = x;
        last = x;
      }
      if (first < 0) continue;
    }
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  Rect = right < 0 ? TRect{} : TRect{left, top, right + 1, bottom + 1};
  return true;
}

TOutFrame TScreenOptimizer::Build(const TScreen& Target, const TScreen& Base, const TRect& Rect, int Delay) const {
  const int w = Rect.Right - Rect.Left, h = Rect.Bottom - Rect.Top;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<uint32_t>& targets = Targets_;
  std::vector<uint8_t>& free = Free_;
  targets.resize(n);
  free.resize(n);
  bool anyNone = false, anyFree = false, allFit = true;
  size_t freeCount = 0;
  TColourSet all;
  // Each pixel's colour as its place among the frame's colours (while they are at
  // most 256), so that a palette's indexes are found once per colour, not per pixel.
  constexpr uint16_t kNoColour = 256;
  std::vector<uint16_t>& ids = Ids_;
  ids.resize(n);
  uint32_t lastColour = kNone;
  int lastId = -1;
  for (int y = 0; y < h; ++y) {
    const size_t offset = static_cast<size_t>(Rect.Top + y) * Width_ + Rect.Left;
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const uint32_t s = Target[offset + x];
      targets[i] = s;
      free[i] = Same(s, Base[offset + x], offset + x);
      freeCount += free[i];
      if (s == kNone) {
        anyNone = true;
        ids[i] = kNoColour;
      } else if (allFit) {
        if (s != lastColour) {
          lastColour = s;
          lastId = all.Add(s);
          allFit = lastId >= 0;
        }
        ids[i] = static_cast<uint16_t>(lastId);
      }
    }
  }
  // Under loss the exact ways are planned too on drawings of a few colours, where the
  // exact order of choices makes longer strings (and where a colour taken for a near
  // one shows most); on pictures of many colours it never does.
  const bool exactToo = Bound_ > 0 && allFit && all.Count() <= kFewColours;
  TOutFrame best;
  best.Rect = Rect;
  best.Delay = Delay;
  best.Bytes = -1;
  std::vector<TPlanJob> jobs;
  // A job with the choices of every pixel for a palette.
  bool shortRunsDrawn = false;
  auto add = [&](const std::vector<uint32_t>& Palette, const TColourSet& Index, bool Local, int T, bool OwnFirst) {
    TPlanJob job;
    job.ShortRunsDrawn = shortRunsDrawn;
    job.Palette = Palette;
    job.Local = Local;
    job.T = T;
    job.OwnFirst = OwnFirst;
    job.Choices.resize(n);
    int highest = T;
    const uint16_t transparent = T >= 0 ? kMayBeTransparent : 0;
    if (allFit) {
      std::array<uint16_t, 257> index;
      index[256] = kNoIndex;
      for (size_t c = 0; c < all.Colours().size(); ++c) {
        const int own = Index.Find(all.Colours()[c]);
        index[c] = own < 0 ? kNoIndex : static_cast<uint16_t>(own);
        highest = std::max(highest, own);
      }
      for (size_t i = 0; i < n; ++i)
        job.Choices[i] = static_cast<uint16_t>(index[ids[i]] | (free[i] ? transparent : 0));
    } else {
      for (size_t i = 0; i < n; ++i) {
        const uint32_t s = targets[i];
        const int own = s == kNone ? -1 : Index.Find(s);
        highest = std::max(highest, own);
        job.Choices[i] = static_cast<uint16_t>((own < 0 ? kNoIndex : own) | (free[i] ? transparent : 0));
      }
    }
    job.CodeSize = std::max(2, BitsForColorCount((Local ? static_cast<int>(Palette.size()) - 1 : highest) + 1));
    jobs.push_back(std::move(job));
  };
  // The same choices, the other order between transparent and own colour. Under loss
  // the strings are searched, whatever the order, and the exact ways of few colours
  // did no better in it.
  auto again = [&] {
    if (Bound_ > 0) return;
    TPlanJob job = jobs.back();
    job.OwnFirst = true;
    jobs.push_back(std::move(job));
  };
  const bool globalHasAll = !Global_.empty() && std::all_of(all.Colours().begin(), all.Colours().end(),
                                                            [&](uint32_t C) { return GlobalIndex_.Find(C) >= 0; });
  // Opaque: every pixel its own colour.
  if (!anyNone && allFit) {
    add(all.Colours(), all, true, -1, false);
    if (globalHasAll) add(Global_, GlobalIndex_, false, -1, false);
  }
  anyFree = freeCount > 0;
  // The search for the longest strings pays where a good part of the frame repeats
  // what is below (a sprite moving over a still background); where little does, it
  // finds what the first choice finds, at several times the cost.
  const bool search = freeCount * kSearchShare >= n;
  if (!anyFree) return Pick(jobs, best, search, exactToo);
  // Transparent where the pixel repeats what is below, or its own colour where that
  // makes a longer string; then the same with short runs of repeats drawn in their
  // colour, so that the strings of what is drawn around them go on; then, on pictures
  // of many colours, with every repeat between the first and the last changed pixel of
  // its row drawn instead (a shaded sprite that moves over itself keeps the strings of
  // its rows; on drawings of a few colours a run of repeats costs what a run of colour does).
  const bool rowsToo = !allFit || all.Count() > kFewColours;
  const std::vector<uint8_t> repeats = rowsToo ? free : std::vector<uint8_t>();
  for (const int pass : {0, 1, 2}) {
    shortRunsDrawn = pass == 1;
    if (pass == 2) {
      if (!rowsToo) continue;
      free = repeats;
      bool drawnMore = false;
      for (int y = 0; y < h; ++y) {
        uint8_t* row = free.data() + static_cast<size_t>(y) * w;
        const auto first = std::find(row, row + w, 0);
        if (first == row + w) continue;
        const auto last = std::find(std::make_reverse_iterator(row + w), std::make_reverse_iterator(first), 0).base();
        for (auto q = first; q != last; ++q)
          if (*q && targets[static_cast<size_t>(q - free.data())] != kNone) {
            *q = 0;
            drawnMore = true;
          }
      }
      // Without such repeats these are the first ways again.
      if (!drawnMore) continue;
    } else if (pass == 1) {
      for (size_t i = 0; i < n;) {
        if (!free[i]) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < n && free[j]) ++j;
        if (j - i < kShortRun)
          for (size_t q = i; q < j; ++q) free[q] = targets[q] == kNone;
        i = j;
      }
    }
    TColourSet must;
    bool mustFit = true;
    if (allFit) {
      std::array<bool, 256> seen{};
      for (size_t i = 0; i < n; ++i)
        if (!free[i] && ids[i] != kNoColour && !seen[ids[i]]) {
          seen[ids[i]] = true;
          must.Add(targets[i]);
        }
    } else {
      for (size_t i = 0; i < n && mustFit; ++i)
        if (!free[i]) mustFit = must.Add(targets[i]) >= 0;
    }
    if (!mustFit || must.Count() >= 256) continue;
    // On the global table the transparent index is one no drawn pixel needs; a pixel
    // that repeats what is below may still take its own colour's index.
    int g = -1;
    if (globalHasAll || std::all_of(must.Colours().begin(), must.Colours().end(),
                                    [&](uint32_t C) { return GlobalIndex_.Find(C) >= 0; })) {
      std::vector<uint8_t> used(Global_.size());
      for (uint32_t c : must.Colours()) used[static_cast<size_t>(GlobalIndex_.Find(c))] = 1;
      const auto spare = std::find(used.begin(), used.end(), 0);
      if (spare != used.end()) g = static_cast<int>(spare - used.begin());
    }
    // The rows' repeats drawn pay on few frames: they are tried on one table only,
    // the global one where it serves. Being the last way there, it is the one searched,
    // which finds longer strings with them than with the repeats as they are.
    if (pass < 2 || g < 0) {
      std::vector<uint32_t> palette = must.Colours();
      // The transparent entry's colour is never shown; black, as a viewer would guess.
      palette.push_back(0);
      const int t = static_cast<int>(palette.size()) - 1;
      add(palette, must, true, t, false);
      if (pass == 0) again();
    }
    if (g < 0) continue;
    add(Global_, GlobalIndex_, false, g, false);
    if (pass == 0) again();
  }
  return Pick(jobs, best, search, exactToo);
}

TOutFrame TScreenOptimizer::Pick(std::vector<TPlanJob>& Jobs, TOutFrame Frame, bool Search, bool ExactToo) const {
  if (Bound_ > 0) {
    const size_t lossy = ExactToo ? Jobs.size() : 0;
    for (size_t i = 0; i < lossy; ++i) {
      TPlanJob exact = Jobs[i];
      exact.Exact = true;
      Jobs.push_back(std::move(exact));
    }
  } else {
    // Without loss, a way with transparent pixels is also planned by the search: a
    // string of repeats and redrawn pixels may then reach further (a sprite moving over
    // a textured background), though the first choice that extends it does better on
    // drawings of a few colours.
    // One such way is searched: on the global table where it can be, whose codes
    // are often smaller, with the repeats as they are (the search itself chooses
    // between a repeat's transparent index and its colour, as drawing short runs does).
    const TPlanJob* searched = nullptr;
    for (const TPlanJob& job : Jobs)
      if (Search && job.T >= 0 && !job.OwnFirst && !job.ShortRunsDrawn && (!searched || !job.Local)) searched = &job;
    if (searched) {
      TPlanJob job = *searched;
      job.Search = true;
      Jobs.push_back(std::move(job));
    }
  }
  while (Planners_.size() < Jobs.size()) Planners_.push_back(std::make_unique<TCodePlanner>());
  auto plan = [&](size_t I) {
    TPlanJob& job = Jobs[I];
    TCodePlan plan;
    plan.CodeSize = job.CodeSize;
    plan.Transparent = job.T;
    plan.Palette = job.Palette;
    plan.Targets = Targets_;
    plan.Bound = job.Exact ? 0 : Bound_;
    plan.OwnFirst = job.OwnFirst;
    plan.Search = job.Search;
    job.Out.resize(job.Choices.size());
    job.Data = Planners_[I]->Plan(plan, job.Choices, job.Out);
  };
  // Small frames are quicker planned one after the other than handed to threads. The
  // last job (the search, when there is one, which costs most) is planned here.
  std::vector<std::thread> threads;
  const bool parallel = Jobs.size() > 1 && Targets_.size() >= 32768;
  const size_t last = Jobs.empty() ? 0 : Jobs.size() - 1;
  for (size_t i = 0; parallel && i < last; ++i) {
    try {
      threads.emplace_back(plan, i);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (!Jobs.empty()) plan(last);
  for (size_t i = threads.size(); i < last; ++i) plan(i);
  for (std::thread& thread : threads) thread.join();
  for (TPlanJob& job : Jobs) {
    const int tableBits = job.Local ? BitsForColorCount(static_cast<int>(job.Palette.size())) : 0;
    const int64_t bytes = job.Data + (job.Local ? 3 << tableBits : 0) + Overhead(job.T >= 0);
    if (Frame.Bytes >= 0 && bytes >= Frame.Bytes) continue;
    Frame.Bytes = bytes;
    Frame.DataBytes = job.Data;
    Frame.Pixels = std::move(job.Out);
    Frame.Local = job.Local ? std::move(job.Palette) : std::vector<uint32_t>();
    Frame.Transparent = job.T;
    Frame.CodeSize = job.CodeSize;
  }
  return Frame;
}

bool TScreenOptimizer::PlainFits(TGIFSubImage& Frame, const TScreen& Target, const TScreen& Base,
                                 const TRect& Changed) const {
  const TRect r = ShownRect(Frame, Width_, Height_);
  if (Changed.Right > Changed.Left &&
      (Changed.Left < r.Left || Changed.Top < r.Top || Changed.Right > r.Right || Changed.Bottom > r.Bottom))
    return false;
  TGIFColorMap& map = Frame.ActiveMap();
  const int t = Frame.TransparentIndex();
  // A transparent index beyond the table could not be written back as it is.
  if (t >= map.Count()) return false;
  const std::array<uint32_t, 256> colours = ColoursOf(Frame);
  const auto pixels = Frame.PixelData();
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const size_t at = static_cast<size_t>(y) * Width_ + x;
      const uint8_t p = pixels[static_cast<size_t>(y - Frame.Top()) * Frame.Width() + (x - Frame.Left())];
      if ((p == t ? Base[at] : colours[p]) != Target[at]) return false;
    }
  return true;
}

int64_t TScreenOptimizer::PlainData(TGIFSubImage& Frame) const {
  if (const auto found = PlainData_.find(&Frame); found != PlainData_.end()) return found->second;
  const int64_t bytes = CountPlainData(Frame, Counter_);
  PlainData_.emplace(&Frame, bytes);
  return bytes;
}

void TScreenOptimizer::CountEveryPlainData() {
  if (Picture_.CompressionKind != ckLZW) return;
  std::vector<TGIFSubImage*> frames;
  int64_t pixels = 0;
  for (int i = 0; i < Picture_.Images().Count(); ++i) {
    TGIFSubImage* frame = Picture_.Images().SubImage(i);
    if (frame->Empty()) continue;
    frames.push_back(frame);
    pixels += static_cast<int64_t>(frame->PixelData().size());
  }
  std::vector<int64_t> bytes(frames.size());
  CountSideBySide(frames.size(), pixels, [&](size_t I, TCounter& Counter) {
    bytes[I] = CountPlainData(*frames[I], Counter);
  });
  for (size_t i = 0; i < frames.size(); ++i) PlainData_.emplace(frames[i], bytes[i]);
}

// The bytes of the image data the compressor writes for Pixels, code size byte to
// terminator, at the code size Bits (rows in interlaced order where asked); -1 when an
// index reaches Limit.
int64_t CountIndexes(std::span<const uint8_t> Pixels, int Width, int Height, bool Interlaced, int Bits, int Limit,
                     TCounter& Counter) {
  std::vector<uint16_t>& choices = Counter.Choices;
  choices.clear();
  choices.reserve(Pixels.size());
  auto addRow = [&](int Y) {
    for (int x = 0; x < Width; ++x) choices.push_back(Pixels[static_cast<size_t>(Y) * Width + x]);
  };
  if (Interlaced) {
    static constexpr int kFirst[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kFirst[pass]; y < Height; y += kStep[pass]) addRow(y);
  } else {
    for (int y = 0; y < Height; ++y) addRow(y);
  }
  if (std::any_of(choices.begin(), choices.end(), [Limit](uint16_t P) { return P >= Limit; })) return -1;
  TCodePlan plan;
  plan.CodeSize = std::max(2, Bits);
  Counter.Out.resize(choices.size());
  return Counter.Planner.Plan(plan, choices, Counter.Out);
}

int64_t TScreenOptimizer::CountPlainData(TGIFSubImage& Frame, TCounter& Counter) const {
  const bool local = Frame.LocalMap().Count() > 0;
  if (Picture_.CompressionKind != ckLZW) {
    TCountingStream counter;
    try {
      Frame.Encode(counter);
    } catch (const Exception&) {
      return -1;
    }
    return counter.Bytes;
  }
  // What the compressor would write, counted without writing it: the same code size
  // and limit, and the rows in the order they are written (a frame with its own
  // table is always written in natural order).
  int bits = local ? Frame.LocalMap().TableBits() : MaxBits_;
  int limit = local ? Frame.LocalMap().Count() : 1 << bits;
  if (Frame.CodeSize() > 0) {
    bits = Frame.CodeSize();
    limit = std::min(limit, 1 << bits);
  }
  return CountIndexes(Frame.PixelData(), Frame.Width(), Frame.Height(), Frame.Interlaced() && !local, bits, limit,
                      Counter);
}

int64_t TScreenOptimizer::PlainBytes(TGIFSubImage& Frame) const {
  const int64_t data = PlainData(Frame);
  if (data < 0) return -1;
  const int local = Frame.LocalMap().Count();
  return data + (local > 0 ? 3 << Frame.LocalMap().TableBits() : 0) + Overhead(Frame.Transparent());
}

void TScreenOptimizer::Show(const TOutFrame& Frame, const TScreen& Base, TScreen& Shown) const {
  if (&Shown != &Base) Shown = Base;
  if (Frame.Plain) {
    TGIFSubImage& f = *Frame.Plain;
    const std::array<uint32_t, 256> colours = ColoursOf(f);
    const int t = f.TransparentIndex();
    const TRect r = ShownRect(f, Width_, Height_);
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const uint8_t p = f.PixelData()[static_cast<size_t>(y - f.Top()) * f.Width() + (x - f.Left())];
        if (p != t) Shown[static_cast<size_t>(y) * Width_ + x] = colours[p];
      }
    return;
  }
  const std::vector<uint32_t>& palette = Frame.Local.empty() ? Global_ : Frame.Local;
  const int w = Frame.Rect.Right - Frame.Rect.Left;
  for (int y = Frame.Rect.Top; y < Frame.Rect.Bottom; ++y)
    for (int x = Frame.Rect.Left; x < Frame.Rect.Right; ++x) {
      const uint8_t p = Frame.Pixels[static_cast<size_t>(y - Frame.Rect.Top) * w + (x - Frame.Rect.Left)];
      if (p != Frame.Transparent) Shown[static_cast<size_t>(y) * Width_ + x] = palette[p];
    }
}

std::vector<TOutFrame> TScreenOptimizer::Run() {
  std::vector<TOutFrame> frames;
  TInputScreens input(Picture_);
  const size_t size = static_cast<size_t>(Width_) * static_cast<size_t>(Height_);
  // What the last frame of the result was drawn on, what it shows, and its screen.
  TScreen base(size, kNone), shown(size, kNone), previousTarget;
  Before_ = nullptr;
  CountEveryPlainData();
  while (input.Next()) {
    const TScreen& target = input.Screen();
    TGIFSubImage& source = input.Frame();
    const int delay = DelayOf(source);
    if (frames.empty()) {
      TRect changed;
      Changes(target, base, changed);
      if (changed.Right <= changed.Left) changed = {0, 0, 1, 1};
      TOutFrame frame = Build(target, base, changed, delay);
      if (Bound_ == 0 && PlainFits(source, target, base, changed)) {
        const int64_t plain = PlainBytes(source);
        if (plain >= 0 && plain <= frame.Bytes) frame = TOutFrame{changed, {}, {}, -1, 0, dsUnspecified, delay, &source, plain, PlainData(source)};
      }
      Show(frame, base, shown);
      frames.push_back(std::move(frame));
      previousTarget = target;
      Before_ = &previousTarget;
      continue;
    }
    TOutFrame& last = frames.back();
    // The disposals the previous frame may take, and what each leaves to draw on.
    struct Option {
      int Disposal;
      TScreen Screen;
      TRect Changed;
      bool Valid;
    };
    std::vector<Option> options;
    options.push_back({dsUnspecified, {}, {}, false});
    options[0].Valid = Changes(target, shown, options[0].Changed);
    if (options[0].Valid && options[0].Changed.Right <= options[0].Changed.Left) {
      // Nothing changes: the frame goes, its time to the one before.
      last.Delay = std::min(65535, last.Delay + delay);
      continue;
    }
    options.push_back({dsRestorePrevious, {}, {}, false});
    options[1].Valid = Changes(target, base, options[1].Changed);
    const TRect lastRect = last.Plain ? ShownRect(*last.Plain, Width_, Height_) : last.Rect;
    TRect emptied = lastRect;
    options.push_back({dsRestoreBackground, {}, {}, false});
    options[2].Valid = Changes(target, shown, options[2].Changed, emptied);
    if (!options[0].Valid && !options[1].Valid && !options[2].Valid) {
      // Something shown must go that no disposal takes away: the previous frame grows
      // over it and is restored to the background.
      TRect gone{Width_, Height_, -1, -1};
      for (int y = 0; y < Height_; ++y)
        for (int x = 0; x < Width_; ++x) {
          const size_t at = static_cast<size_t>(y) * Width_ + x;
          if (target[at] != kNone || shown[at] == kNone) continue;
          gone = {std::min(gone.Left, x), std::min(gone.Top, y), std::max(gone.Right, x + 1), std::max(gone.Bottom, y + 1)};
        }
      const TRect grown{std::min(gone.Left, lastRect.Left), std::min(gone.Top, lastRect.Top),
                        std::max(gone.Right, lastRect.Right), std::max(gone.Bottom, lastRect.Bottom)};
      const int lastDisposal = last.Disposal;
      TOutFrame again = Build(previousTarget, base, grown, last.Delay);
      if (again.Bytes < 0) return {};
      again.Disposal = lastDisposal;
      last = std::move(again);
      Show(last, base, shown);
      emptied = grown;
      options[2].Valid = Changes(target, shown, options[2].Changed, emptied);
      if (!options[2].Valid) return {};
      options[0].Valid = options[1].Valid = false;
    }
    // The disposal that leaves the smallest rectangle to draw; the first listed on a tie.
    int chosen = -1;
    int64_t area = 0;
    for (size_t i = 0; i < options.size(); ++i) {
      if (!options[i].Valid) continue;
      const TRect& r = options[i].Changed;
      const int64_t a = int64_t{r.Right - r.Left} * (r.Bottom - r.Top);
      if (chosen < 0 || a < area) {
        chosen = static_cast<int>(i);
        area = a;
      }
    }
    Option& option = options[static_cast<size_t>(chosen)];
    const TScreen* on = &shown;
    if (option.Disposal == dsRestorePrevious) on = &base;
    TScreen cleared;
    if (option.Disposal == dsRestoreBackground) {
      cleared = Cleared(shown, emptied);
      on = &cleared;
    }
    TRect changed = option.Changed;
    if (changed.Right <= changed.Left) changed = {0, 0, 1, 1};
    TOutFrame frame = Build(target, *on, changed, delay);
    if (Bound_ == 0 && PlainFits(source, target, *on, option.Changed)) {
      const int64_t plain = PlainBytes(source);
      if (plain >= 0 && (frame.Bytes < 0 || plain <= frame.Bytes))
        frame = TOutFrame{changed, {}, {}, -1, 0, dsUnspecified, delay, &source, plain, PlainData(source)};
    }
    if (frame.Bytes < 0) return {};
    last.Disposal = option.Disposal;
    if (on != &base) base = *on;
    Show(frame, base, shown);
    frames.push_back(std::move(frame));
    previousTarget = target;
  }
  return frames;
}

// The result as frames of Picture, not yet in its list.
std::vector<std::unique_ptr<TGIFSubImage>> Materialise(TGIFImage& Picture, const std::vector<TOutFrame>& Frames,
                                                       const TGIFAppExtNSLoop* Loop) {
  std::vector<std::unique_ptr<TGIFSubImage>> result;
  const bool several = Frames.size() > 1;
  for (size_t i = 0; i < Frames.size(); ++i) {
    const TOutFrame& f = Frames[i];
    auto frame = std::make_unique<TGIFSubImage>(&Picture);
    int transparent = f.Transparent;
    if (f.Plain) {
      frame->Assign(f.Plain);
      frame->Extensions().Clear();
      transparent = f.Plain->TransparentIndex();
      if (frame->LocalMap().Count() == 0) {
        const auto pixels = frame->PixelData();
        frame->SetCodeSize(std::max(2, BitsForColorCount(*std::max_element(pixels.begin(), pixels.end()) + 1)));
      }
    } else {
      frame->SetFrameBounds(f.Rect.Left, f.Rect.Top, f.Rect.Right - f.Rect.Left, f.Rect.Bottom - f.Rect.Top);
      frame->SetPixelData(f.Pixels);
      for (uint32_t c : f.Local) frame->LocalMap().Add(static_cast<TColor>(c));
      frame->SetCodeSize(f.CodeSize);
    }
    if (i == 0 && several && Loop) {
      auto loop = std::make_unique<TGIFAppExtNSLoop>(frame.get());
      loop->LoopCount = Loop->LoopCount;
      loop->BufferingSize = Loop->BufferingSize;
      frame->Extensions().Add(std::move(loop));
    }
    if (transparent >= 0 || (several && (f.Delay > 0 || f.Disposal != dsUnspecified))) {
      TGIFGraphicControlExtension& block = frame->EnsureControlBlock();
      block.SetDelayHundredths(static_cast<uint16_t>(f.Delay));
      block.SetDisposal(f.Disposal);
      if (transparent >= 0) {
        block.SetTransparent(true);
        block.SetTransparentIndex(transparent);
      }
    }
    result.push_back(std::move(frame));
  }
  return result;
}

int64_t ExtensionBytes(TGIFSubImage& Frame) {
  TCountingStream counter;
  Frame.Extensions().SaveToStream(counter);
  return counter.Bytes;
}

// The bytes of a file of these frames, with or without the picture's global table;
// Data gives each frame's image data.
template <class Frames, class DataOf>
int64_t FileBytes(TGIFImage& Picture, const Frames& List, bool WithGlobal, DataOf&& Data) {
  TGIFColorMap& global = Picture.GlobalColorMap();
  int64_t bytes = 6 + 7 + (WithGlobal && global.Count() > 0 ? 3 << global.TableBits() : 0) + 1;
  for (size_t i = 0; i < List.size(); ++i) {
    TGIFSubImage& frame = *List[i];
    bytes += ExtensionBytes(frame);
    if (frame.Empty()) continue;
    const int64_t data = Data(i);
    if (data < 0) return -1;
    bytes += 10 + (frame.LocalMap().Count() > 0 ? 3 << frame.LocalMap().TableBits() : 0) + data;
  }
  return bytes;
}

// The frames drawn on the global table renumbered in the order of GlobalTableOrder,
// and the table cut after the last entry they need.
struct TRenumbering {
  std::vector<int> Order;  // Order[new index] = old index
  int Count = 0;           // the entries kept
  int Background = -1;     // the screen's background index, renumbered
  struct TFrame {
    TGIFSubImage* Frame;
    std::vector<uint8_t> Pixels;
    int Transparent, CodeSize;
  };
  std::vector<TFrame> Frames;
  int64_t Saved = 0;  // bytes; nothing to gain when 0 or less

  void Apply(TGIFImage& Picture) {
    TGIFColorMap& global = Picture.GlobalColorMap();
    std::vector<TColor> colours;
    for (int i = 0; i < Count; ++i) colours.push_back(global.ColorAt(Order[static_cast<size_t>(i)]));
    global.Clear();
    for (const TColor c : colours) global.Add(c);
    global.NotifyChanged();
    if (Background >= 0) Picture.Header().LogicalScreen.BackgroundColorIndex = static_cast<uint8_t>(Background);
    for (TFrame& f : Frames) {
      f.Frame->SetPixelData(f.Pixels);
      f.Frame->SetCodeSize(f.CodeSize);
      if (f.Transparent >= 0) f.Frame->ControlBlock()->SetTransparentIndex(f.Transparent);
    }
  }
};

TRenumbering PlanRenumbering(TGIFImage& Picture, const std::vector<std::unique_ptr<TGIFSubImage>>& Made) {
  TRenumbering result;
  const int colours = Picture.GlobalColorMap().Count();
  if (colours == 0 || Picture.CompressionKind != ckLZW) return result;
  std::vector<TTableUse> uses;
  std::vector<TGIFSubImage*> onGlobal;
  for (const auto& frame : Made) {
    if (frame->Empty() || frame->LocalMap().Count() > 0) continue;
    TTableUse use;
    const int t = frame->TransparentIndex();
    for (const uint8_t p : frame->PixelData())
      if (p != t) use.Drawn[p] = true;
    use.Transparent = t >= 0;
    // An index beyond the table keeps its meaning only where it is.
    if (t >= colours || (use.Drawn >> static_cast<size_t>(colours)).any()) return result;
    use.Weight = static_cast<int64_t>(frame->PixelData().size());
    uses.push_back(use);
    onGlobal.push_back(frame.get());
  }
  if (onGlobal.empty()) return result;
  result.Order = GlobalTableOrder(colours, uses);
  std::array<uint8_t, 256> position{};
  for (size_t i = 0; i < result.Order.size(); ++i) position[static_cast<size_t>(result.Order[i])] = static_cast<uint8_t>(i);
  const int oldBits = Picture.GlobalColorMap().TableBits();
  for (size_t f = 0; f < onGlobal.size(); ++f) {
    TGIFSubImage& frame = *onGlobal[f];
    std::bitset<256> drawn;
    for (size_t c = 0; c < 256; ++c)
      if (uses[f].Drawn[c]) drawn[position[c]] = true;
    // The transparent index is the first one the frame does not draw: its colour never shows.
    int t = -1;
    if (uses[f].Transparent)
      for (t = 0; t < 255 && drawn[static_cast<size_t>(t)];) ++t;
    int highest = t;
    for (int c = 255; c > highest; --c)
      if (drawn[static_cast<size_t>(c)]) highest = c;
    result.Count = std::max(result.Count, highest + 1);
    TRenumbering::TFrame renumbered{&frame, std::vector<uint8_t>(frame.PixelData().size()), t,
                                    std::max(2, BitsForColorCount(highest + 1))};
    const int oldT = frame.TransparentIndex();
    const auto pixels = frame.PixelData();
    for (size_t i = 0; i < pixels.size(); ++i) renumbered.Pixels[i] = pixels[i] == oldT ? static_cast<uint8_t>(t) : position[pixels[i]];
    result.Frames.push_back(std::move(renumbered));
  }
  // The screen's background colour stays, at the first entry no frame draws.
  const int background = Picture.Header().LogicalScreen.BackgroundColorIndex;
  if (background < colours) {
    int& at = result.Background;
    at = position[static_cast<size_t>(background)];
    if (at >= result.Count) {
      std::swap(result.Order[static_cast<size_t>(at)], result.Order[static_cast<size_t>(result.Count)]);
      at = result.Count++;
    }
  }
  result.Saved = (3 << oldBits) - (3 << BitsForColorCount(result.Count));
  // The same code size compresses a renumbering to the same bytes; the others are
  // counted, before and after.
  std::vector<size_t> changed;
  int64_t pixels = 0;
  for (size_t f = 0; f < result.Frames.size(); ++f)
    if (result.Frames[f].CodeSize != onGlobal[f]->CodeSize()) {
      changed.push_back(f);
      pixels += static_cast<int64_t>(result.Frames[f].Pixels.size());
    }
  // Each changed frame's image data before and after; -1 where it cannot be counted.
  std::vector<int64_t> before(changed.size()), after(changed.size());
  CountSideBySide(changed.size(), pixels, [&](size_t K, TCounter& Counter) {
    const TRenumbering::TFrame& f = result.Frames[changed[K]];
    TGIFSubImage& frame = *f.Frame;
    const int bits = frame.CodeSize();
    before[K] = CountIndexes(frame.PixelData(), frame.Width(), frame.Height(), frame.Interlaced(), bits, 1 << bits,
                             Counter);
    after[K] = CountIndexes(f.Pixels, frame.Width(), frame.Height(), frame.Interlaced(), f.CodeSize, 1 << f.CodeSize,
                            Counter);
  });
  for (size_t k = 0; k < changed.size(); ++k) {
    if (before[k] < 0 || after[k] < 0) {
      result.Saved = 0;
      return result;
    }
    result.Saved += before[k] - after[k];
  }
  return result;
}

}  // namespace

int LossyBound(int Lossy) {
  const int level = std::clamp(Lossy, 0, kMaxLossy);
  if (level == 0) return 0;
  // An error in each channel of about 7 at level 30, 9.4 at 80 and 13 at 200: the
  // first levels count most, as the eye sees it.
  const double e = 2 + 1.08 * std::pow(static_cast<double>(level), 0.44);
  return static_cast<int>(9 * e * e);
}

bool OptimizeScreens(TGIFImage& Picture, int Lossy) {
  if (Picture.Empty() || Picture.Width() <= 0 || Picture.Height() <= 0) return false;
  const TGIFAppExtNSLoop* loop = nullptr;
  for (int i = 0; i < Picture.Images().Count(); ++i) {
    TGIFSubImage& frame = *Picture.Images().SubImage(i);
    if (!frame.Empty() && frame.ActiveMap().Count() == 0) return false;
    for (int e = 0; e < frame.Extensions().Count(); ++e) {
      TGIFExtension* extension = frame.Extensions().Extension(e);
      if (const auto* block = dynamic_cast<const TGIFGraphicControlExtension*>(extension); block && block->UserInput())
        return false;
      if (const auto* l = dynamic_cast<const TGIFAppExtNSLoop*>(extension); l && !loop) loop = l;
    }
  }
  TScreenOptimizer optimizer(Picture, Lossy);
  std::vector<TOutFrame> frames = optimizer.Run();
  if (frames.empty()) return false;
  std::vector<std::unique_ptr<TGIFSubImage>> made = Materialise(Picture, frames, loop);
  const bool globalUsed =
      std::any_of(made.begin(), made.end(), [](const auto& F) { return F->LocalMap().Count() == 0; });
  std::vector<TGIFSubImage*> before, after;
  for (int i = 0; i < Picture.Images().Count(); ++i) before.push_back(Picture.Images().SubImage(i));
  for (const auto& frame : made) after.push_back(frame.get());
  const int64_t was = FileBytes(Picture, before, true, [&](size_t I) { return optimizer.PlainData(*before[I]); });
  TRenumbering renumbering = PlanRenumbering(Picture, made);
  const int64_t now = FileBytes(Picture, after, globalUsed, [&](size_t I) { return frames[I].DataBytes; }) -
                      std::max<int64_t>(0, renumbering.Saved);
  if (was >= 0 && now >= was) return false;
  Picture.StopAllPainters();
  Picture.Images().Clear();
  if (!globalUsed) Picture.GlobalColorMap().Clear();
  if (globalUsed && renumbering.Saved > 0) renumbering.Apply(Picture);
  for (auto& frame : made) Picture.Add(std::move(frame));
  return true;
}

}  // namespace colvarin
