#include "gif/Dither.h"

#include <algorithm>
#include <new>

#include "platform/Exceptions.h"

namespace colvarin {

namespace {

inline int Clamp255(int Value) { return Value < 0 ? 0 : (Value > 255 ? 255 : Value); }

template <class T = int32_t>
std::vector<T> ZeroRow(int Size) {
  try {
    return std::vector<T>(static_cast<size_t>(std::max(Size, 0)), 0);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  }
}

// The Floyd-Steinberg step of one pixel at column element P + Step.
template <class L>
[[gnu::always_inline]] inline uint8_t FloydSteinbergPixel(L& Lookup, int16_t* const E[3], int P, int Step,
                                   TFloydSteinbergDitherer::TRunning Run[3], const uint8_t In[3], uint8_t Out[3]) {
  int v[3];
  for (int c = 0; c < 3; ++c) v[c] = Clamp255(In[c] + (E[c][P + Step] + Run[c].Ahead + 8) / 16);
  const uint8_t index = Lookup.Map(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                                   static_cast<uint8_t>(v[2]), Out[0], Out[1], Out[2]);
  for (int c = 0; c < 3; ++c) {
    const int32_t e = v[c] - Out[c];
    E[c][P] = static_cast<int16_t>(Run[c].BelowBehind + 3 * e);
    Run[c].BelowBehind = Run[c].Below + 5 * e;
    Run[c].Below = e;
    Run[c].Ahead = 7 * e;
  }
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
      Indexes[x] = Lookup.Map(p[2], p[1], p[0], r, g, b);
    }
    CurrentX_ = x;
  });
  EndRow();
}

// ---- Floyd-Steinberg ----

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int RowWidth, TColorLookup& Mapper)
    : TDitherEngine(RowWidth, Mapper) {
  for (auto& row : Errors_) row = ZeroRow<int16_t>(RowWidth + 2);
}

uint8_t TFloydSteinbergDitherer::DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G,
                                             uint8_t& B) {
  int16_t* const e[3] = {Errors_[0].data(), Errors_[1].data(), Errors_[2].data()};
  const uint8_t in[3] = {Red, Green, Blue};
  uint8_t out[3];
  const uint8_t index = VisitLookup(*Mapper_, [&](auto& Lookup) {
    return FloydSteinbergPixel(Lookup, e, Cursor_, Step_, Running_.data(), in, out);
  });
  R = out[0];
  G = out[1];
  B = out[2];
  AdvanceX();
  Cursor_ += Step_;
  return index;
}

void TFloydSteinbergDitherer::DitherRow(const uint8_t* Bgr, uint8_t* Indexes) {
  VisitLookup(*Mapper_, [&](auto& Lookup) {
    // The same steps as FloydSteinbergPixel, with every running error in a register
    // of its own: held in arrays, each pixel waited on the last one's stores.
    int16_t* const __restrict er = Errors_[0].data();
    int16_t* const __restrict eg = Errors_[1].data();
    int16_t* const __restrict eb = Errors_[2].data();
    uint8_t* const __restrict indexes = Indexes;
    int32_t aheadR = Running_[0].Ahead, belowR = Running_[0].Below, behindR = Running_[0].BelowBehind;
    int32_t aheadG = Running_[1].Ahead, belowG = Running_[1].Below, behindG = Running_[1].BelowBehind;
    int32_t aheadB = Running_[2].Ahead, belowB = Running_[2].Below, behindB = Running_[2].BelowBehind;
    const int step = Step_, width = RowWidth_;
    int x = CurrentX_;
    int p = Cursor_;
    for (; x >= 0 && x < width; x += step, p += step) {
      const uint8_t* px = Bgr + 3 * static_cast<size_t>(x);
      const int vr = Clamp255(px[2] + (er[p + step] + aheadR + 8) / 16);
      const int vg = Clamp255(px[1] + (eg[p + step] + aheadG + 8) / 16);
      const int vb = Clamp255(px[0] + (eb[p + step] + aheadB + 8) / 16);
      uint8_t outR, outG, outB;
      indexes[x] = Lookup.Map(static_cast<uint8_t>(vr), static_cast<uint8_t>(vg), static_cast<uint8_t>(vb), outR, outG,
                              outB);
      const int32_t dr = vr - outR, dg = vg - outG, db = vb - outB;
      er[p] = static_cast<int16_t>(behindR + 3 * dr);
      eg[p] = static_cast<int16_t>(behindG + 3 * dg);
      eb[p] = static_cast<int16_t>(behindB + 3 * db);
      behindR = belowR + 5 * dr;
      behindG = belowG + 5 * dg;
      behindB = belowB + 5 * db;
      belowR = dr;
      belowG = dg;
      belowB = db;
      aheadR = 7 * dr;
      aheadG = 7 * dg;
      aheadB = 7 * db;
    }
    CurrentX_ = x;
    Cursor_ = p;
    Running_[0] = {aheadR, belowR, behindR};
    Running_[1] = {aheadG, belowG, behindG};
    Running_[2] = {aheadB, belowB, behindB};
  });
  EndRow();
}

void TFloydSteinbergDitherer::EndRow() {
  for (int c = 0; c < 3; ++c)
    Errors_[static_cast<size_t>(c)][static_cast<size_t>(Cursor_)] = static_cast<int16_t>(Running_[static_cast<size_t>(c)].BelowBehind);
  Running_ = {};
  TDitherEngine::EndRow();
  Cursor_ = Step_ == 1 ? 0 : RowWidth_ + 1;
}

// ---- kernel engines ----

template <class Kernel>
TKernelDitherer<Kernel>::TKernelDitherer(int RowWidth, TColorLookup& Mapper)
    : TDitherEngine(RowWidth, Mapper), Cursor_(Kernel::Reach) {
  for (auto& row : Errors_) row = ZeroRow(RowWidth + 2 * Kernel::Reach);
}

template <class Kernel>
void TKernelDitherer<Kernel>::RowPointers(int32_t** Out) {
  for (size_t i = 0; i < Errors_.size(); ++i) Out[i] = Errors_[i].data();
}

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
    std::fill(Errors_[static_cast<size_t>(c)].begin(), Errors_[static_cast<size_t>(c)].end(), 0);
    // Row 1 becomes row 0, ..., and the cleared row becomes the last one.
    for (int r = 0; r + 1 < Kernel::Rows; ++r)
      Errors_[static_cast<size_t>(r * 3 + c)].swap(Errors_[static_cast<size_t>((r + 1) * 3 + c)]);
  }
  TDitherEngine::EndRow();
  Cursor_ = Step_ == 1 ? Kernel::Reach : RowWidth_ + Kernel::Reach - 1;
}

template class TKernelDitherer<TStuckiKernel>;
template class TKernelDitherer<TSierraKernel>;
template class TKernelDitherer<TJaJuNiKernel>;
template class TKernelDitherer<TSteveArcheKernel>;
template class TKernelDitherer<TBurkesKernel>;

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
