#include "gif/BestPalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gif/BestMapping.h"
#include "gif/DIB.h"
#include "gif/WorkerThreads.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

namespace {

// Coordinates are kept in sixteenths of a level, in integers, so that the palette
// does not depend on how the work was shared out.
constexpr int32_t kScale = 16;
// Beyond this many distinct colours, colours that differ only in the lowest bit of
// each channel are merged into their weighted mean: k-means then costs a bounded
// time, and the merged colours lie closer together than any two palette colours.
constexpr size_t kMostPoints = size_t{1} << 17;

struct TColorPoint {
  std::array<int32_t, 3> C;  // red, green, blue in sixteenths
  uint32_t Weight;
};

std::vector<TColorPoint> PointsOf(const std::vector<TColorCount>& Colors) {
  std::vector<TColorPoint> points;
  if (Colors.size() <= kMostPoints) {
    points.reserve(Colors.size());
    for (const TColorCount& c : Colors) points.push_back({{c.Red * kScale, c.Green * kScale, c.Blue * kScale}, c.Count});
    return points;
  }
  for (int shift = 1; shift < 8; ++shift) {
    const int bits = 8 - shift;
    std::vector<int32_t> slot(size_t{1} << (3 * bits), -1);
    struct TSum {
      uint64_t Weight = 0;
      std::array<uint64_t, 3> C{};
    };
    std::vector<TSum> sums;
    for (const TColorCount& c : Colors) {
      const size_t cell = (size_t{c.Red} >> shift) | ((size_t{c.Green} >> shift) << bits) |
                          ((size_t{c.Blue} >> shift) << (2 * bits));
      if (slot[cell] < 0) {
        slot[cell] = static_cast<int32_t>(sums.size());
        sums.emplace_back();
      }
      TSum& s = sums[static_cast<size_t>(slot[cell])];
      s.Weight += c.Count;
      s.C[0] += uint64_t{c.Count} * c.Red;
      s.C[1] += uint64_t{c.Count} * c.Green;
      s.C[2] += uint64_t{c.Count} * c.Blue;
    }
    if (sums.size() > kMostPoints && shift < 7) continue;
    points.reserve(sums.size());
    for (const TSum& s : sums) {
      TColorPoint p{{}, static_cast<uint32_t>(std::min<uint64_t>(s.Weight, UINT32_MAX))};
      for (int k = 0; k < 3; ++k)
        p.C[static_cast<size_t>(k)] = static_cast<int32_t>((s.C[static_cast<size_t>(k)] * kScale + s.Weight / 2) / s.Weight);
      points.push_back(p);
    }
    break;
  }
  return points;
}

// ---- splitting into boxes of least variance ----

struct TMoments {
  double Weight = 0;
  std::array<double, 3> Sum{};
  std::array<double, 3> Squares{};

  void Add(const TColorPoint& P) {
    const double w = P.Weight;
    Weight += w;
    for (size_t k = 0; k < 3; ++k) {
      Sum[k] += w * P.C[k];
      Squares[k] += w * double(P.C[k]) * P.C[k];
    }
  }
  void Add(const TMoments& M) {
    Weight += M.Weight;
    for (size_t k = 0; k < 3; ++k) {
      Sum[k] += M.Sum[k];
      Squares[k] += M.Squares[k];
    }
  }
  double Variance(size_t K) const { return Weight > 0 ? Squares[K] - Sum[K] * Sum[K] / Weight : 0; }
  double Error() const { return Variance(0) + Variance(1) + Variance(2); }
};

struct TBox {
  size_t Begin, End;
  TMoments Moments;
  bool Splittable = true;
};

TMoments MomentsOf(std::span<const TColorPoint> Points) {
  TMoments m;
  for (const TColorPoint& p : Points) m.Add(p);
  return m;
}

// Sorts the box on the channel by level (counting sort) and splits it where the two
// halves' summed error is least; false when the box has one level on that channel.
bool SplitBox(std::vector<TColorPoint>& Points, std::vector<TColorPoint>& Scratch, const TBox& Box, size_t Channel,
              TBox& Low, TBox& High) {
  std::array<uint32_t, 257> start{};
  std::array<TMoments, 256> levels{};
  for (size_t i = Box.Begin; i < Box.End; ++i) {
    const size_t level = static_cast<size_t>(Points[i].C[Channel] / kScale);
    ++start[level + 1];
    levels[level].Add(Points[i]);
  }
  int occupied = 0;
  for (size_t l = 0; l < 256; ++l) occupied += start[l + 1] != 0;
  if (occupied < 2) return false;
  for (size_t l = 0; l < 256; ++l) start[l + 1] += start[l];
  std::array<uint32_t, 256> at{};
  std::copy(start.begin(), start.end() - 1, at.begin());
  for (size_t i = Box.Begin; i < Box.End; ++i)
    Scratch[Box.Begin + at[static_cast<size_t>(Points[i].C[Channel] / kScale)]++] = Points[i];
  std::copy(Scratch.begin() + static_cast<std::ptrdiff_t>(Box.Begin), Scratch.begin() + static_cast<std::ptrdiff_t>(Box.End),
            Points.begin() + static_cast<std::ptrdiff_t>(Box.Begin));

  double bestError = -1;
  size_t bestLevel = 0;
  TMoments below, bestBelow;
  for (size_t l = 0; l + 1 < 256; ++l) {
    below.Add(levels[l]);
    if (levels[l].Weight == 0 && start[l + 1] == start[l]) continue;
    if (start[l + 1] == Box.End - Box.Begin) break;
    TMoments above = Box.Moments;
    for (size_t k = 0; k < 3; ++k) {
      above.Sum[k] -= below.Sum[k];
      above.Squares[k] -= below.Squares[k];
    }
    above.Weight -= below.Weight;
    const double error = below.Error() + above.Error();
    if (bestError < 0 || error < bestError) {
      bestError = error;
      bestLevel = l;
      bestBelow = below;
    }
  }
  if (bestError < 0) return false;
  const size_t middle = Box.Begin + start[bestLevel + 1];
  Low = {Box.Begin, middle, bestBelow, true};
  High = {middle, Box.End, MomentsOf(std::span(Points).subspan(middle, Box.End - middle)), true};
  return true;
}

std::vector<std::array<int32_t, 3>> SplitIntoBoxes(std::vector<TColorPoint>& Points, int Colors) {
  std::vector<TColorPoint> scratch(Points.size());
  std::vector<TBox> boxes{{0, Points.size(), MomentsOf(Points), true}};
  while (static_cast<int>(boxes.size()) < Colors) {
    // The box that holds the most error is split next.
    size_t worst = boxes.size();
    for (size_t b = 0; b < boxes.size(); ++b)
      if (boxes[b].Splittable && boxes[b].End - boxes[b].Begin > 1 &&
          (worst == boxes.size() || boxes[b].Moments.Error() > boxes[worst].Moments.Error()))
        worst = b;
    if (worst == boxes.size()) break;
    TBox& box = boxes[worst];
    std::array<size_t, 3> channels{0, 1, 2};
    std::sort(channels.begin(), channels.end(),
              [&](size_t A, size_t B) { return box.Moments.Variance(A) > box.Moments.Variance(B); });
    TBox low, high;
    bool split = false;
    for (size_t channel : channels)
      if ((split = SplitBox(Points, scratch, box, channel, low, high))) break;
    if (!split) {
      box.Splittable = false;
      continue;
    }
    box = low;
    boxes.push_back(high);
  }
  std::vector<std::array<int32_t, 3>> centres;
  for (const TBox& box : boxes) {
    std::array<int32_t, 3> c{};
    for (size_t k = 0; k < 3; ++k)
      c[k] = static_cast<int32_t>(box.Moments.Sum[k] / box.Moments.Weight + 0.5);
    centres.push_back(c);
  }
  return centres;
}

// ---- k-means ----

struct TCluster {
  uint64_t Weight = 0;
  std::array<uint64_t, 3> Sum{};
};

// A pass that lowers the summed error by less than this part of it ends the refinement.
constexpr uint64_t kLeastGain = 1000;

// Moves each centre to the weighted mean of the points nearest to it, until no
// centre moves, a pass gains too little or Passes are done. Each point keeps a lower
// bound of its distance to the second nearest centre, lowered by the farthest any
// centre moved since: while its own centre is nearer than that, no other can be, and
// the point needs no search. Late passes, where centres move little, then cost little.
void Refine(const std::vector<TColorPoint>& Points, std::vector<std::array<int32_t, 3>>& Centres, int Passes) {
  const size_t count = Centres.size();
  std::vector<uint8_t> nearest(Points.size(), 0);
  std::vector<double> secondBound(Points.size(), 0.0);
  const int pieces = PiecesFor(static_cast<int64_t>(Points.size()) * 64, 1 << 20);
  std::vector<uint32_t> byRed(count), rank(count);
  std::vector<int32_t> reds(count);
  std::vector<std::array<int32_t, 3>> sorted(count);
  std::vector<std::vector<TCluster>> partial(static_cast<size_t>(pieces), std::vector<TCluster>(count));
  std::vector<uint64_t> errors(static_cast<size_t>(pieces));
  uint64_t lastError = UINT64_MAX;
  double drift = 0;  // the farthest a centre moved in the last pass
  for (int pass = 0; pass < Passes; ++pass) {
    // Centres in order of red, so that the search for the nearest can stop as soon
    // as the red difference alone is larger than the distances it looks for.
    for (size_t c = 0; c < count; ++c) byRed[c] = static_cast<uint32_t>(c);
    std::sort(byRed.begin(), byRed.end(), [&](uint32_t A, uint32_t B) {
      return Centres[A][0] != Centres[B][0] ? Centres[A][0] < Centres[B][0] : A < B;
    });
    for (size_t k = 0; k < count; ++k) {
      sorted[k] = Centres[byRed[k]];
      reds[k] = sorted[k][0];
      rank[byRed[k]] = static_cast<uint32_t>(k);
    }
    RunSideBySide(pieces, [&](int Piece) {
      std::vector<TCluster>& sums = partial[static_cast<size_t>(Piece)];
      std::fill(sums.begin(), sums.end(), TCluster{});
      uint64_t error = 0;
      const size_t begin = Points.size() * static_cast<size_t>(Piece) / static_cast<size_t>(pieces);
      const size_t end = Points.size() * static_cast<size_t>(Piece + 1) / static_cast<size_t>(pieces);
      for (size_t i = begin; i < end; ++i) {
        const TColorPoint& p = Points[i];
        auto distance = [&](const std::array<int32_t, 3>& c) {
          const int32_t dr = p.C[0] - c[0], dg = p.C[1] - c[1], db = p.C[2] - c[2];
          return dr * dr + dg * dg + db * db;
        };
        const size_t own = rank[nearest[i]];
        int32_t best = distance(sorted[own]);
        secondBound[i] -= drift;
        // Strictly nearer, with room for rounding: equal distances need the search,
        // which gives them to the lower index.
        if (pass == 0 || std::sqrt(double(best)) + 1e-6 >= secondBound[i]) {
          size_t bestK = own;
          int32_t second = INT32_MAX;
          auto consider = [&](size_t k) {
            if (k == own) return;
            const int32_t d = distance(sorted[k]);
            if (d < best || (d == best && byRed[k] < byRed[bestK])) {
              second = best;
              best = d;
              bestK = k;
            } else if (d < second) {
              second = d;
            }
          };
          const size_t start = static_cast<size_t>(std::lower_bound(reds.begin(), reds.end(), p.C[0]) - reds.begin());
          for (size_t k = start; k < count; ++k) {
            const int32_t dr = reds[k] - p.C[0];
            if (dr * dr > second) break;
            consider(k);
          }
          for (size_t k = start; k-- > 0;) {
            const int32_t dr = p.C[0] - reds[k];
            if (dr * dr > second) break;
            consider(k);
          }
          nearest[i] = static_cast<uint8_t>(byRed[bestK]);
          secondBound[i] = second == INT32_MAX ? 1e30 : std::sqrt(double(second));
        }
        error += uint64_t{p.Weight} * static_cast<uint32_t>(best);
        TCluster& s = sums[nearest[i]];
        s.Weight += p.Weight;
        for (size_t k = 0; k < 3; ++k) s.Sum[k] += uint64_t{p.Weight} * static_cast<uint32_t>(p.C[k]);
      }
      errors[static_cast<size_t>(Piece)] = error;
    });
    // The error of the centres as they were at the start of this pass.
    uint64_t error = 0;
    for (uint64_t e : errors) error += e;
    if (lastError != UINT64_MAX && lastError - std::min(error, lastError) < lastError / kLeastGain) break;
    lastError = error;
    drift = 0;
    for (size_t c = 0; c < count; ++c) {
      TCluster s;
      for (const auto& part : partial) {
        s.Weight += part[c].Weight;
        for (size_t k = 0; k < 3; ++k) s.Sum[k] += part[c].Sum[k];
      }
      if (s.Weight == 0) continue;  // no colour is nearest: the centre stays
      std::array<int32_t, 3> next{};
      double moved = 0;
      for (size_t k = 0; k < 3; ++k) {
        next[k] = static_cast<int32_t>((s.Sum[k] + s.Weight / 2) / s.Weight);
        moved += double(next[k] - Centres[c][k]) * (next[k] - Centres[c][k]);
      }
      drift = std::max(drift, std::sqrt(moved));
      Centres[c] = next;
    }
    if (drift == 0) break;
  }
}

}  // namespace

TPaletteHandle BestPaletteFromHistogram(const TTrueColorHistogram& Histogram, int Passes, int Colors) {
  return TranslateOutOfMemory([&] {
    Colors = std::clamp(Colors, 1, 256);
    const std::vector<TColorCount> colors = Histogram.Colors();
    std::vector<TPaletteEntry> entries;
    if (colors.size() <= static_cast<size_t>(Colors)) {
      for (const TColorCount& c : colors) entries.push_back({c.Red, c.Green, c.Blue, 0});
      return std::make_unique<TPalette>(std::move(entries));
    }
    std::vector<TColorPoint> points = PointsOf(colors);
    std::vector<std::array<int32_t, 3>> centres = SplitIntoBoxes(points, Colors);
    Refine(points, centres, Passes);
    for (const auto& c : centres) {
      auto level = [](int32_t V) { return static_cast<uint8_t>(std::clamp((V + kScale / 2) / kScale, 0, 255)); };
      entries.push_back({level(c[0]), level(c[1]), level(c[2]), 0});
    }
    return std::make_unique<TPalette>(std::move(entries));
  });
}

TPaletteHandle BestPaletteForBitmap(TBitmap& Bitmap, int Passes) {
  TDIBReader reader(Bitmap, pf24bit);
  TTrueColorHistogram histogram;
  histogram.Add(Bitmap);
  return BestPaletteFromHistogram(histogram, Passes);
}

std::unique_ptr<TBitmap> ReduceToBestPalette(TBitmap& Bitmap, TDitherKind Dither) {
  const TPaletteHandle palette = BestPaletteForBitmap(Bitmap);
  if (palette->Count() == 0) return std::make_unique<TBitmap>();
  return MapOntoBestPalette(Bitmap, *palette, Dither);
}

}  // namespace colvarin
