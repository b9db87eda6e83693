#include "gif/BestMapping.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "gif/ColorReduction.h"
#include "gif/DIB.h"
#include "gif/WorkerThreads.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

namespace {

constexpr size_t kFineCells = size_t{1} << 18;
constexpr size_t kCoarseCells = size_t{1} << 12;

struct TCubeDistances {
  int Nearest;   // from the entry to the nearest point of the cube
  int Farthest;  // ... and to its farthest
};

TCubeDistances CubeDistances(const TPaletteEntry& Entry, const int* Low, int Side) {
  const int value[3] = {Entry.peRed, Entry.peGreen, Entry.peBlue};
  TCubeDistances d{0, 0};
  for (int k = 0; k < 3; ++k) {
    const int lo = Low[k], hi = Low[k] + Side - 1, v = value[k];
    const int inside = v < lo ? lo - v : (v > hi ? v - hi : 0);
    const int far = std::max(std::abs(v - lo), std::abs(v - hi));
    d.Nearest += inside * inside;
    d.Farthest += far * far;
  }
  return d;
}

// Of the entries listed in From, those that can be nearest to a colour of the cube of
// Side levels from Low: those whose nearest point of the cube is no farther than the
// farthest point of the cube is from the entry that is best in the worst case.
template <class F>
void CubeCandidates(std::span<const TPaletteEntry> Entries, std::span<const uint8_t> From, const int* Low, int Side,
                    F&& Keep) {
  std::array<int, 256> nearest{};
  int bound = 1 << 30;
  for (size_t i = 0; i < From.size(); ++i) {
    const TCubeDistances d = CubeDistances(Entries[From[i]], Low, Side);
    nearest[i] = d.Nearest;
    bound = std::min(bound, d.Farthest);
  }
  for (size_t i = 0; i < From.size(); ++i)
    if (nearest[i] <= bound) Keep(From[i], nearest[i]);
}

// The diffusion's settings, chosen on photographs for the least error at which smooth
// gradients still show no bands: the error a pixel hands on is clamped to kErrorLimit
// levels, and handed on in kSmoothStrength sixteenths where the pixel's activity (the
// summed differences to its right and lower neighbours) is at most kSmoothActivity,
// falling to kBusyStrength sixteenths at kBusyActivity and above.
constexpr int kErrorLimit = 16;
constexpr int kSmoothStrength = 12, kBusyStrength = 4;
constexpr int kSmoothActivity = 3, kBusyActivity = 16;

// Floyd-Steinberg in serpentine order. The error a pixel hands on is clamped, so
// that a strong edge does not stream its error into the area beyond it, and
// weakened where the picture is busy, where its own detail hides the palette's steps
// and diffused error only adds noise; smooth areas get the most of it, against banding.
void DiffuseRows(TDIBReader& Reader, TExactColorLookup& Lookup, TDIBWriter& Writer) {
  const int width = Reader.Bitmap().Width(), height = Reader.Bitmap().Height();
  std::array<uint8_t, 6 * 255 + 1> strength{};
  for (int a = 0; a < static_cast<int>(strength.size()); ++a)
    strength[static_cast<size_t>(a)] = static_cast<uint8_t>(
        a <= kSmoothActivity ? kSmoothStrength
                             : (a >= kBusyActivity ? kBusyStrength
                                                   : kSmoothStrength - (kSmoothStrength - kBusyStrength) *
                                                                           (a - kSmoothActivity) /
                                                                           (kBusyActivity - kSmoothActivity)));
  // Errors in 256ths of a level, element x + 1 for column x.
  std::vector<int32_t> current(3 * static_cast<size_t>(width + 2)), below(current.size());
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = Reader.ScanLine(y);
    const uint8_t* next = Reader.ScanLine(y + 1 < height ? y + 1 : y);
    uint8_t* out = Writer.ScanLine(y);
    const int step = y % 2 == 0 ? 1 : -1;
    int x = step == 1 ? 0 : width - 1;
    std::fill(below.begin(), below.end(), 0);
    for (; x >= 0 && x < width; x += step) {
      const uint8_t* p = in + 3 * static_cast<size_t>(x);
      const uint8_t* right = x + 1 < width ? p + 3 : p;
      const uint8_t* under = next + 3 * static_cast<size_t>(x);
      int activity = 0;
      for (int c = 0; c < 3; ++c) activity += std::abs(p[c] - right[c]) + std::abs(p[c] - under[c]);
      const int s = strength[static_cast<size_t>(activity)];
      int32_t* here = current.data() + 3 * static_cast<size_t>(x + 1);
      int v[3];
      for (int c = 0; c < 3; ++c) v[c] = std::clamp(p[2 - c] + ((here[c] + 128) >> 8), 0, 255);
      uint8_t r, g, b;
      out[x] = Lookup.Map(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]), r, g, b);
      const int got[3] = {r, g, b};
      int32_t* ahead = here + 3 * step;
      int32_t* down = below.data() + 3 * static_cast<size_t>(x + 1);
      for (int c = 0; c < 3; ++c) {
        const int32_t e = std::clamp(v[c] - got[c], -kErrorLimit, kErrorLimit) * s;
        ahead[c] += 7 * e;
        down[c - 3 * step] += 3 * e;
        down[c] += 5 * e;
        down[c + 3 * step] += e;
      }
    }
    current.swap(below);
  }
}

}  // namespace

TExactColorLookup::TExactColorLookup(const TPalette& Palette)
    : TColorLookup(std::clamp(Palette.Count(), 0, 256)), Coarse_(kCoarseCells), Cells_(kFineCells) {
  for (int i = 0; i < ColorCount_; ++i) Entries_[static_cast<size_t>(i)] = Palette[i];
  const std::span<const TPaletteEntry> entries(Entries_.data(), static_cast<size_t>(ColorCount_));
  if (entries.empty()) return;
  std::vector<uint8_t> all(entries.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
  const int pieces = PiecesFor(static_cast<int64_t>(kCoarseCells) * ColorCount_, 1 << 18);
  RunSideBySide(pieces, [&](int Piece) {
    for (size_t cell = kCoarseCells * Piece / pieces; cell < kCoarseCells * (Piece + 1) / pieces; ++cell) {
      const int low[3] = {static_cast<int>(cell & 15) << 4, static_cast<int>((cell >> 4) & 15) << 4,
                          static_cast<int>(cell >> 8) << 4};
      CubeCandidates(entries, all, low, 16, [&](uint8_t Index, int) { Coarse_[cell].push_back(Index); });
    }
  });
}

void TExactColorLookup::Build(size_t Key) {
  const int low[3] = {static_cast<int>(Key & 63) << 2, static_cast<int>((Key >> 6) & 63) << 2,
                      static_cast<int>(Key >> 12) << 2};
  const size_t coarse = (Key & 63) >> 2 | (((Key >> 6) & 63) >> 2) << 4 | ((Key >> 12) >> 2) << 8;
  const size_t start = Candidates_.size();
  CubeCandidates(std::span<const TPaletteEntry>(Entries_.data(), static_cast<size_t>(ColorCount_)), Coarse_[coarse],
                 low, 4, [&](uint8_t Index, int Nearest) {
                   Candidates_.push_back(static_cast<uint32_t>(Nearest) << 8 | Index);
                 });
  std::sort(Candidates_.begin() + static_cast<std::ptrdiff_t>(start), Candidates_.end());
  Cells_[Key] = {static_cast<uint32_t>(start), static_cast<uint32_t>(Candidates_.size() - start)};
}

std::unique_ptr<TBitmap> MapOntoBestPalette(TBitmap& Bitmap, const TPalette& Palette, TDitherKind Dither) {
  return TranslateOutOfMemory([&]() -> std::unique_ptr<TBitmap> {
    TDIBReader reader(Bitmap, pf24bit);
    TExactColorLookup lookup(Palette);
    if (Dither != dkNearest && Dither != dkFloydSteinberg) return DitherOntoPalette(reader, &Palette, lookup, Dither);
    auto result = std::make_unique<TBitmap>();
    const int width = Bitmap.Width(), height = Bitmap.Height();
    TDIBWriter writer(*result, &Palette, height, width, pf8bit);
    if (Dither == dkFloydSteinberg) {
      DiffuseRows(reader, lookup, writer);
    } else {
      for (int y = 0; y < height; ++y) {
        const uint8_t* p = reader.ScanLine(y);
        uint8_t* out = writer.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) out[x] = lookup.Nearest(p[2], p[1], p[0]);
      }
    }
    writer.Commit();
    return result;
  });
}

}  // namespace colvarin
