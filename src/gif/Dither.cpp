/*
 * Turns rows of 24-bit pixels into palette indexes; all engines but the base one also spread each
 * pixel's colour error over neighbours not yet visited. CreateDitherEngine picks the engine. Its
 * DitherRow selects the concrete lookup once, walks the row in the current direction and ends with
 * EndRow, which reverses the direction and readies the errors for the row below. Errors stay in
 * the engine between calls, so rows must come in picture order.
 */
#include "gif/Dither.h"

#include <algorithm>
#include <new>

#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

namespace {

inline int Clamp255(int Value) { return Value < 0 ? 0 : (Value > 255 ? 255 : Value); }

template <class T = int32_t>
std::vector<T> ZeroRow(int Size) {
  return TranslateOutOfMemory([&] { return std::vector<T>(static_cast<size_t>(std::max(Size, 0)), 0); });
}

// One channel of the Floyd-Steinberg step: the value with the error it gets...
[[gnu::always_inline]] inline int WithError(uint8_t In, int16_t Below, const TFloydSteinbergDitherer::TRunning& Run) {
  // Errors are kept in sixteenths, and the 8 rounds them: In 100, Below 20 and Ahead 35 give 100 +
  // 63 / 16 = 103. Clamping also keeps the error passed on within -255 to 255.
  return Clamp255(In + (Below + Run.Ahead + 8) / 16);
}

// ... and its error handed on to element P of the row below and to the next pixel.
[[gnu::always_inline]] inline void PassOn(int16_t& Below, TFloydSteinbergDitherer::TRunning& Run, int32_t Error) {
  // An element below collects 1, 5 and 3 sixteenths from three pixels in turn and is stored once
  // the third is known; 7 go ahead. An error of 16 adds 16, 80, 48 and 112. Sums below stay within
  // 9 * 255 = 2295, so int16_t holds them.
  Below = static_cast<int16_t>(Run.BelowBehind + 3 * Error);
  Run.BelowBehind = Run.Below + 5 * Error;
  Run.Below = Error;
  Run.Ahead = 7 * Error;
}

// The Floyd-Steinberg step of one pixel at column element P + Step. The three
// channels' running errors come apart, so that a caller holding them in locals
// keeps them in registers: held in an array, each pixel waited on the last one's stores.
template <class L>
[[gnu::always_inline]] inline uint8_t FloydSteinbergPixel(L& Lookup, int16_t* __restrict Er, int16_t* __restrict Eg,
                                                          int16_t* __restrict Eb, int P, int Step,
                                                          TFloydSteinbergDitherer::TRunning& R,
                                                          TFloydSteinbergDitherer::TRunning& G,
                                                          TFloydSteinbergDitherer::TRunning& B, uint8_t InR, uint8_t InG,
                                                          uint8_t InB, uint8_t& OutR, uint8_t& OutG, uint8_t& OutB) {
  // The pixel's own incoming error is at P + Step. Element P was read by the pixel before, so it
  // can now take the next row's error, and one buffer serves both rows.
  const int vr = WithError(InR, Er[P + Step], R), vg = WithError(InG, Eg[P + Step], G),
            vb = WithError(InB, Eb[P + Step], B);
  const uint8_t index = Lookup.Map(static_cast<uint8_t>(vr), static_cast<uint8_t>(vg), static_cast<uint8_t>(vb), OutR,
                                   OutG, OutB);
  PassOn(Er[P], R, vr - OutR);
  PassOn(Eg[P], G, vg - OutG);
  PassOn(Eb[P], B, vb - OutB);
  return index;
}

// One pixel of a kernel engine at element P of every row; Offsets are the
// taps' offsets already multiplied by the scan direction.
template <class Kernel, class L>
[[gnu::always_inline]] inline uint8_t KernelPixel(L& Lookup, int32_t* const* Rows, const int* Offsets, int P, const uint8_t In[3],
                           uint8_t Out[3]) {
  constexpr int half = Kernel::WeightSum / 2;
  int v[3];
  for (int c = 0; c < 3; ++c) v[c] = Clamp255(In[c] + (Rows[c][P] + half) / Kernel::WeightSum);
  const uint8_t index = Lookup.Map(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                                   static_cast<uint8_t>(v[2]), Out[0], Out[1], Out[2]);
  for (int c = 0; c < 3; ++c) {
    const int32_t e = v[c] - Out[c];
    if (e == 0) continue;
    int i = 0;
    // The undivided product is added; dividing only when the target pixel is reached keeps small
    // errors from being rounded away one by one.
    for (const TKernelTap& tap : Kernel::Taps) Rows[tap.Row * 3 + c][P + Offsets[i++]] += e * tap.Weight;
  }
  return index;
}

}  // namespace

// ---- base engine ----

TDitherEngine::TDitherEngine(int RowWidth, TColorLookup& Mapper) : Mapper_(&Mapper), RowWidth_(RowWidth) {}

uint8_t TDitherEngine::DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  const uint8_t index = Mapper_->MapColor(Red, Green, Blue, R, G, B);
  AdvanceX();
  return index;
}

// Rows alternate in direction: after a forward row of width 4, Step_ is -1 and CurrentX_ is 3.
void TDitherEngine::EndRow() {
  Step_ = -Step_;
  CurrentX_ = Step_ == 1 ? 0 : RowWidth_ - 1;
}

void TDitherEngine::DitherRow(const uint8_t* Bgr, uint8_t* Indexes) {
  VisitLookup(*Mapper_, [&](auto& Lookup) {
    uint8_t r, g, b;
    int x = CurrentX_;
    for (; x >= 0 && x < RowWidth_; x += Step_) {
      const uint8_t* p = Bgr + 3 * static_cast<size_t>(x);
      // Stored at x, not in visiting order, so a backward row still comes out left to right.
      Indexes[x] = Lookup.Map(p[2], p[1], p[0], r, g, b);
    }
    CurrentX_ = x;
  });
  EndRow();
}

// ---- Floyd-Steinberg ----

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int RowWidth, TColorLookup& Mapper)
    : TDitherEngine(RowWidth, Mapper) {
  // Pixel x uses element x + 1; the spare element at each end lets a row start from either side.
  for (auto& row : Errors_) row = ZeroRow<int16_t>(RowWidth + 2);
}

uint8_t TFloydSteinbergDitherer::DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G,
                                             uint8_t& B) {
  const uint8_t index = VisitLookup(*Mapper_, [&](auto& Lookup) {
    return FloydSteinbergPixel(Lookup, Errors_[0].data(), Errors_[1].data(), Errors_[2].data(), Cursor_, Step_,
                               Running_[0], Running_[1], Running_[2], Red, Green, Blue, R, G, B);
  });
  AdvanceX();
  Cursor_ += Step_;
  return index;
}

void TFloydSteinbergDitherer::DitherRow(const uint8_t* Bgr, uint8_t* Indexes) {
  VisitLookup(*Mapper_, [&](auto& Lookup) {
    int16_t* const er = Errors_[0].data();
    int16_t* const eg = Errors_[1].data();
    int16_t* const eb = Errors_[2].data();
    TRunning red = Running_[0], green = Running_[1], blue = Running_[2];
    const int step = Step_, width = RowWidth_;
    int x = CurrentX_;
    int p = Cursor_;
    for (; x >= 0 && x < width; x += step, p += step) {
      const uint8_t* px = Bgr + 3 * static_cast<size_t>(x);
      uint8_t r, g, b;
      Indexes[x] = FloydSteinbergPixel(Lookup, er, eg, eb, p, step, red, green, blue, px[2], px[1], px[0], r, g, b);
    }
    CurrentX_ = x;
    Cursor_ = p;
    // EndRow stores the pending error from Running_ at Cursor_, so both must be written back
    // first.
    Running_ = {red, green, blue};
  });
  EndRow();
}

void TFloydSteinbergDitherer::EndRow() {
  // No further pixel came to store the element below the last one. Cursor_ stands on it: a forward
  // row of width 4 ends at 4, the element of pixel 3.
  for (int c = 0; c < 3; ++c)
    Errors_[static_cast<size_t>(c)][static_cast<size_t>(Cursor_)] = static_cast<int16_t>(Running_[static_cast<size_t>(c)].BelowBehind);
  // Drops the shares meant for pixels past the edge, which would otherwise leak into the next
  // row's start.
  Running_ = {};
  TDitherEngine::EndRow();
  Cursor_ = Step_ == 1 ? 0 : RowWidth_ + 1;
}

// ---- kernel engines ----

template <class Kernel>
TKernelDitherer<Kernel>::TKernelDitherer(int RowWidth, TColorLookup& Mapper)
    : TDitherEngine(RowWidth, Mapper), Cursor_(Kernel::Reach) {
  // Pixel x sits at element x + Reach, and taps near an edge land in the margins. No tap may reach
  // further than Reach, as KernelPixel checks no bounds.
  for (auto& row : Errors_) row = ZeroRow(RowWidth + 2 * Kernel::Reach);
}

// Pointers are ordered row * 3 + channel. EndRow swaps the buffers, so they must be fetched again
// for each row.
template <class Kernel>
void TKernelDitherer<Kernel>::RowPointers(int32_t** Out) {
  for (size_t i = 0; i < Errors_.size(); ++i) Out[i] = Errors_[i].data();
}

// Mirrors the taps on backward rows, so that a tap one pixel ahead, offset 1, becomes -1 and still
// meets an unvisited pixel.
template <class Kernel>
void TKernelDitherer<Kernel>::TapOffsets(int* Out) const {
  int i = 0;
  for (const TKernelTap& tap : Kernel::Taps) Out[i++] = tap.Offset * Step_;
}

template <class Kernel>
uint8_t TKernelDitherer<Kernel>::DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G,
                                             uint8_t& B) {
  int32_t* rows[Kernel::Rows * 3];
  int offsets[std::size(Kernel::Taps)];
  RowPointers(rows);
  TapOffsets(offsets);
  const uint8_t in[3] = {Red, Green, Blue};
  uint8_t out[3];
  const uint8_t index = VisitLookup(*Mapper_, [&](auto& Lookup) {
    return KernelPixel<Kernel>(Lookup, rows, offsets, Cursor_, in, out);
  });
  R = out[0];
  G = out[1];
  B = out[2];
  AdvanceX();
  Cursor_ += Step_;
  return index;
}

template <class Kernel>
void TKernelDitherer<Kernel>::DitherRow(const uint8_t* Bgr, uint8_t* Indexes) {
  int32_t* rows[Kernel::Rows * 3];
  int offsets[std::size(Kernel::Taps)];
  RowPointers(rows);
  TapOffsets(offsets);
  VisitLookup(*Mapper_, [&](auto& Lookup) {
    const int step = Step_;
    int x = CurrentX_;
    int p = Cursor_;
    uint8_t out[3];
    for (; x >= 0 && x < RowWidth_; x += step, p += step) {
      const uint8_t* px = Bgr + 3 * static_cast<size_t>(x);
      const uint8_t in[3] = {px[2], px[1], px[0]};
      Indexes[x] = KernelPixel<Kernel>(Lookup, rows, offsets, p, in, out);
    }
    CurrentX_ = x;
    Cursor_ = p;
  });
  EndRow();
}

template <class Kernel>
void TKernelDitherer<Kernel>::EndRow() {
  for (int c = 0; c < 3; ++c) {
    // These errors are spent; the buffer must be zero before it serves as the lowest row, since
    // KernelPixel only adds to it.
    std::fill(Errors_[static_cast<size_t>(c)].begin(), Errors_[static_cast<size_t>(c)].end(), 0);
    // Row 1 becomes row 0, ..., and the cleared row becomes the last one.
    for (int r = 0; r + 1 < Kernel::Rows; ++r)
      Errors_[static_cast<size_t>(r * 3 + c)].swap(Errors_[static_cast<size_t>((r + 1) * 3 + c)]);
  }
  TDitherEngine::EndRow();
  // With Reach 2 and width 4, a forward row starts at element 2 and a backward one at 5.
  Cursor_ = Step_ == 1 ? Kernel::Reach : RowWidth_ + Kernel::Reach - 1;
}

// The template's member bodies are in this file, so a kernel used elsewhere has to be instantiated
// here.
template class TKernelDitherer<TStuckiKernel>;
template class TKernelDitherer<TSierraKernel>;
template class TKernelDitherer<TJaJuNiKernel>;
template class TKernelDitherer<TSteveArcheKernel>;
template class TKernelDitherer<TBurkesKernel>;

// The engine keeps Mapper's address, so the lookup must outlive it. A kind outside these cases
// gives nullptr, which the caller has to check.
std::unique_ptr<TDitherEngine> CreateDitherEngine(TDitherKind Kind, int RowWidth, TColorLookup& Mapper) {
  switch (Kind) {
    case dkNearest: return std::make_unique<TDitherEngine>(RowWidth, Mapper);
    case dkFloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(RowWidth, Mapper);
    case dkStucki: return std::make_unique<TStuckiDitherer>(RowWidth, Mapper);
    case dkSierra: return std::make_unique<TSierraDitherer>(RowWidth, Mapper);
    case dkJarvisJudiceNinke: return std::make_unique<TJaJuNiDitherer>(RowWidth, Mapper);
    case dkStevensonArce: return std::make_unique<TSteveArcheDitherer>(RowWidth, Mapper);
    case dkBurkes: return std::make_unique<TBurkesDitherer>(RowWidth, Mapper);
  }
  return nullptr;
}

}  // namespace colvarin
