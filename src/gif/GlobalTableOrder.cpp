#include "gif/GlobalTableOrder.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace colvarin {

namespace {

using TCounts = std::array<int, 256>;

// Orders Colours: first a set of at most Level of them that holds every colour of as
// many frames as a greedy choice finds (the frame that adds the fewest colours, the
// larger of equals), itself ordered so for the next smaller level; then the others,
// those most frames draw first. Every frame of Frames draws only colours of Colours.
void Arrange(std::vector<int>& Colours, std::vector<size_t> Frames, std::span<const TTableUse> Uses, int Level,
             const TCounts& Count) {
  const auto byUse = [&Count](int A, int B) {
    return Count[static_cast<size_t>(A)] != Count[static_cast<size_t>(B)]
               ? Count[static_cast<size_t>(A)] > Count[static_cast<size_t>(B)]
               : A < B;
  };
  // Below 4 entries every frame takes the smallest code size anyway.
  while (Level >= 4 && static_cast<size_t>(Level) >= Colours.size()) Level /= 2;
  if (Level < 4) {
    std::sort(Colours.begin(), Colours.end(), byUse);
    return;
  }
  const size_t level = static_cast<size_t>(Level);
  std::erase_if(Frames, [&](size_t F) { return Uses[F].Drawn.count() + (Uses[F].Transparent ? 1 : 0) > level; });
  std::bitset<256> set;
  size_t setCount = 0;
  std::vector<size_t> chosen;
  for (;;) {
    size_t best = Uses.size(), bestGrowth = 0;
    size_t kept = 0;
    for (const size_t f : Frames) {
      const size_t growth = (Uses[f].Drawn & ~set).count();
      if (growth == 0) {
        chosen.push_back(f);
        continue;
      }
      // The set only grows: a frame that does not fit now never will.
      if (setCount + growth > level) continue;
      Frames[kept++] = f;
      if (best == Uses.size() || growth < bestGrowth ||
          (growth == bestGrowth && (Uses[f].Weight > Uses[best].Weight || (Uses[f].Weight == Uses[best].Weight && f < best)))) {
        best = f;
        bestGrowth = growth;
      }
    }
    Frames.resize(kept);
    if (best == Uses.size()) break;
    set |= Uses[best].Drawn;
    setCount += bestGrowth;
  }
  std::vector<int> inside, outside;
  for (const int c : Colours) (set[static_cast<size_t>(c)] ? inside : outside).push_back(c);
  Arrange(inside, std::move(chosen), Uses, Level / 2, Count);
  std::sort(outside.begin(), outside.end(), byUse);
  Colours = std::move(inside);
  Colours.insert(Colours.end(), outside.begin(), outside.end());
}

}  // namespace

std::vector<int> GlobalTableOrder(int Colours, std::span<const TTableUse> Frames) {
  std::vector<int> order(static_cast<size_t>(std::clamp(Colours, 0, 256)));
  std::iota(order.begin(), order.end(), 0);
  TCounts count{};
  std::vector<size_t> frames;
  for (size_t f = 0; f < Frames.size(); ++f) {
    frames.push_back(f);
    for (size_t c = 0; c < order.size(); ++c) count[c] += Frames[f].Drawn[c] ? 1 : 0;
  }
  Arrange(order, std::move(frames), Frames, 256, count);
  return order;
}

}  // namespace colvarin
