#include "gif/GIFOptimizeCodes.h"

#include <array>
#include <vector>

#include "gif/GIFEncoder.h"

namespace colvarin {

// The strings that extend each code, for the lossy search among them.
class TChildLists {
public:
  void Clear() { First_.fill(0); }
  void Add(int Prefix, int Pixel, int Code) {
    Next_[static_cast<size_t>(Code)] = First_[static_cast<size_t>(Prefix)];
    Pixel_[static_cast<size_t>(Code)] = static_cast<uint8_t>(Pixel);
    Parent_[static_cast<size_t>(Code)] = static_cast<uint16_t>(Prefix);
    First_[static_cast<size_t>(Prefix)] = static_cast<uint16_t>(Code);
  }
  int First(int Code) const { return First_[static_cast<size_t>(Code)]; }
  int Next(int Code) const { return Next_[static_cast<size_t>(Code)]; }
  int Pixel(int Code) const { return Pixel_[static_cast<size_t>(Code)]; }
  int Parent(int Code) const { return Parent_[static_cast<size_t>(Code)]; }
  // The child of Prefix whose pixel is nearest Target within Bound (never Skip), or 0.
  int Nearest(int Prefix, uint32_t Target, int Bound, std::span<const uint32_t> Palette, int Skip, int& Pixel) const {
    int best = 0, bestDistance = Bound + 1;
    for (int code = First_[static_cast<size_t>(Prefix)]; code != 0; code = Next_[static_cast<size_t>(code)]) {
      const int pixel = Pixel_[static_cast<size_t>(code)];
      if (pixel == Skip || static_cast<size_t>(pixel) >= Palette.size()) continue;
      const int distance = ColourDistance(Palette[static_cast<size_t>(pixel)], Target);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = code;
        Pixel = pixel;
      }
    }
    return best;
  }

private:
  std::array<uint16_t, 4096> First_{};
  std::array<uint16_t, 4096> Next_{};
  std::array<uint8_t, 4096> Pixel_{};
  std::array<uint16_t, 4096> Parent_{};
};

namespace {
bool HasColour(uint32_t Target) { return (Target >> 24) == 0; }
// Strings looked at, beyond the first, in the search for the longest lossy one.
constexpr int kSearchBudget = 48;
}  // namespace

TCodePlanner::TCodePlanner() : Table_(std::make_unique<TLZWCodeTable>(8)), Children_(std::make_unique<TChildLists>()) {}
TCodePlanner::~TCodePlanner() = default;

int64_t TCodePlanner::Plan(const TCodePlan& Plan, std::span<const uint16_t> Choices, std::span<uint8_t> Out) {
  const int codeSize = Plan.CodeSize < 2 ? 2 : Plan.CodeSize;
  const int clear = 1 << codeSize, firstFree = clear + 2, initialWidth = codeSize + 1;
  const int t = Plan.Transparent;
  const bool lossy = Plan.Bound > 0;
  TLZWCodeTable& table = *Table_;
  TChildLists* children = Children_.get();
  table.Clear();
  if (lossy) children->Clear();
  int64_t bits = initialWidth;  // the first clear code
  int width = initialWidth, widthLimit = (1 << width) - 1, next = firstFree;

  // The first index of a string: the one before it again where allowed (runs stay
  // runs), else transparent where allowed, else the pixel's own colour.
  auto start = [&](size_t I, int Previous) {
    const uint16_t c = Choices[I];
    const int own = c & kIndexMask;
    const bool free = (c & kMayBeTransparent) != 0 && t >= 0;
    if (Previous >= 0 && (Previous == own || (free && Previous == t))) return Previous;
    if (lossy && Previous >= 0 && Previous != t && HasColour(Plan.Targets[I]) &&
        static_cast<size_t>(Previous) < Plan.Palette.size() &&
        ColourDistance(Plan.Palette[static_cast<size_t>(Previous)], Plan.Targets[I]) <= Plan.Bound)
      return Previous;
    if (free) return t;
    return own;
  };

  if (Choices.empty()) return 0;
  if (lossy) {
    // Each string is the longest the table holds whose every pixel is close enough:
    // a search of the strings that extend it, within a budget of steps.
    const size_t n = Choices.size();
    auto acceptable = [&](int Pixel, size_t I) {
      const uint16_t c = Choices[I];
      if (Pixel == (c & kIndexMask)) return true;
      if (Pixel == t) return (c & kMayBeTransparent) != 0;
      return HasColour(Plan.Targets[I]) && static_cast<size_t>(Pixel) < Plan.Palette.size() &&
             ColourDistance(Plan.Palette[static_cast<size_t>(Pixel)], Plan.Targets[I]) <= Plan.Bound;
    };
    std::vector<TStep>& stack = Stack_;
    size_t at = 0;
    int root = start(0, -1);
    for (;;) {
      int best = root, depth = 1;
      stack.clear();
      stack.push_back({root, 1, children->First(root)});
      for (int budget = kSearchBudget; !stack.empty() && budget > 0;) {
        TStep& step = stack.back();
        const size_t position = at + static_cast<size_t>(step.Depth);
        int child = position < n ? step.Child : 0;
        while (child != 0 && !acceptable(children->Pixel(child), position)) child = children->Next(child);
        if (child == 0) {
          stack.pop_back();
          continue;
        }
        step.Child = children->Next(child);
        --budget;
        const int d = step.Depth + 1;
        if (d > depth) {
          best = child;
          depth = d;
        }
        stack.push_back({child, d, children->First(child)});
      }
      // Carried on as far as it goes, so that the compressor, which takes the longest
      // string there is, parses the pixels as they were chosen.
      for (bool more = true; more && at + static_cast<size_t>(depth) < n;) {
        more = false;
        for (int child = children->First(best); child != 0; child = children->Next(child))
          if (acceptable(children->Pixel(child), at + static_cast<size_t>(depth))) {
            best = child;
            ++depth;
            more = true;
            break;
          }
      }
      for (int code = best, k = depth; k > 0; --k) {
        Out[at + static_cast<size_t>(k) - 1] = static_cast<uint8_t>(code < clear ? code : children->Pixel(code));
        if (code >= clear) code = children->Parent(code);
      }
      at += static_cast<size_t>(depth);
      bits += width;
      if (next > widthLimit) {
        ++width;
        widthLimit = width == 12 ? 4096 : (1 << width) - 1;
      }
      if (at >= n) break;
      const int pixel = start(at, Out[at - 1]);
      if (next >= 4095) {
        bits += width;
        width = initialWidth;
        widthLimit = (1 << width) - 1;
        next = firstFree;
        children->Clear();
      } else {
        children->Add(best, pixel, next);
        ++next;
      }
      root = pixel;
    }
    bits += width;
    const int64_t bytes = (bits + 7) / 8;
    return 1 + bytes + (bytes + 254) / 255 + 1;
  }
  int prefix = start(0, -1);
  Out[0] = static_cast<uint8_t>(prefix);
  int previous = prefix;
  for (size_t i = 1; i < Choices.size(); ++i) {
    const uint16_t c = Choices[i];
    const int own = c & kIndexMask;
    int pixel = -1, code = 0;
    // A pixel that may be transparent or its own colour takes whichever extends the
    // string, in the order the plan gives.
    const bool free = (c & kMayBeTransparent) != 0 && t >= 0;
    const int first = free && !Plan.OwnFirst ? t : own, second = free && !Plan.OwnFirst ? own : (free ? t : kNoIndex);
    if (first != kNoIndex && (code = table.Find(prefix, first)) != 0) {
      pixel = first;
    } else if (second != kNoIndex && (code = table.Find(prefix, second)) != 0) {
      pixel = second;
    } else if (lossy && HasColour(Plan.Targets[i]) &&
               (code = children->Nearest(prefix, Plan.Targets[i], Plan.Bound, Plan.Palette, t, pixel)) != 0) {
      // pixel set by the search
    }
    if (code != 0) {
      prefix = code;
      previous = pixel;
      Out[i] = static_cast<uint8_t>(pixel);
      continue;
    }
    // The string ends: its code goes out and the next one starts here.
    bits += width;
    if (next > widthLimit) {
      ++width;
      widthLimit = width == 12 ? 4096 : (1 << width) - 1;
    }
    pixel = start(i, previous);
    if (next >= 4095) {
      bits += width;
      width = initialWidth;
      widthLimit = (1 << width) - 1;
      next = firstFree;
      table.Clear();
      if (lossy) children->Clear();
    } else {
      table.Insert(prefix, pixel, next);
      if (lossy) children->Add(prefix, pixel, next);
      ++next;
    }
    prefix = pixel;
    previous = pixel;
    Out[i] = static_cast<uint8_t>(pixel);
  }
  // The last string and the end code; the end code may already take the wider width.
  bits += width;
  if (next > widthLimit) ++width;
  bits += width;
  const int64_t bytes = (bits + 7) / 8;
  return 1 + bytes + (bytes + 254) / 255 + 1;
}

}  // namespace colvarin
