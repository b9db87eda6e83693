#include "gif/GIFOptimizeCodes.h"

#include <algorithm>
#include <array>
#include <vector>


namespace colvarin {

// The planner's string table: a hash of 16384 slots with open addressing, at most
// 4096 - 258 strings, so under a quarter full. The compressor's direct map takes 2 MB;
// a frame is planned several ways side by side, each with its own table, and so many
// of those no longer stay in the caches, where these 64 KB do. A slot holds the
// string's prefix and pixel above its code; 0 is empty, as no code below 4 is ever
// assigned.
class TStringHash {
public:
  int Find(int Prefix, int Pixel) const {
    const uint32_t key = Key(Prefix, Pixel);
    for (uint32_t s = Slot(key);; s = (s + 1) & kMask) {
      const uint32_t entry = Slots_[s];
      if (entry == 0) return 0;
      if ((entry >> 12) == key) return static_cast<int>(entry & 0xFFF);
    }
  }
  // The string must not be in the table yet.
  void Insert(int Prefix, int Pixel, int Code) {
    const uint32_t key = Key(Prefix, Pixel);
    uint32_t s = Slot(key);
    while (Slots_[s] != 0) s = (s + 1) & kMask;
    Slots_[s] = (key << 12) | static_cast<uint32_t>(Code);
  }
  void Clear() { Slots_.fill(0); }

private:
  static constexpr uint32_t kMask = 16383;
  // Prefix (12 bits) and pixel (8 bits).
  static uint32_t Key(int Prefix, int Pixel) {
    return (static_cast<uint32_t>(Prefix) << 8) | static_cast<uint32_t>(Pixel);
  }
  static uint32_t Slot(uint32_t Key) { return (Key * 0x9E3779B1u) >> 18; }

  std::array<uint32_t, 16384> Slots_{};
};

// The strings that extend each code, for the search among them.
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
  // Takes back the last Add, made to Prefix.
  void Undo(int Prefix, int Code) { First_[static_cast<size_t>(Prefix)] = Next_[static_cast<size_t>(Code)]; }

private:
  std::array<uint16_t, 4096> First_{};
  std::array<uint16_t, 4096> Next_{};
  std::array<uint8_t, 4096> Pixel_{};
  std::array<uint16_t, 4096> Parent_{};
};

// For each colour met, the indexes of the palette close enough to it (the transparent
// one aside), in ascending order: found once per colour instead of at every string.
class TNearColours {
public:
  void Reset(std::span<const uint32_t> Palette, int Colours, int Transparent, int Bound) {
    Palette_ = Palette.first(static_cast<size_t>(std::max(0, Colours)));
    Transparent_ = Transparent;
    Bound_ = Bound;
    Slots_.assign(64, TSlot{});
    Count_ = 0;
    List_.clear();
  }
  std::span<const uint8_t> Of(uint32_t Colour) {
    size_t s = Find(Colour);
    if (Slots_[s].Key == 0) {
      Slots_[s] = {Colour + 1, static_cast<uint32_t>(List_.size()), 0};
      for (size_t i = 0; i < Palette_.size(); ++i)
        if (static_cast<int>(i) != Transparent_ && ColourDistance(Palette_[i], Colour) <= Bound_)
          List_.push_back(static_cast<uint8_t>(i));
      Slots_[s].Count = static_cast<uint32_t>(List_.size()) - Slots_[s].First;
      if (++Count_ * 2 > Slots_.size()) {
        Grow();
        s = Find(Colour);
      }
    }
    return std::span<const uint8_t>(List_).subspan(Slots_[s].First, Slots_[s].Count);
  }

private:
  struct TSlot {
    uint32_t Key = 0, First = 0, Count = 0;
  };
  size_t Find(uint32_t Colour) const {
    const size_t mask = Slots_.size() - 1;
    size_t s = (Colour * 0x9E3779B1u) & mask;
    while (Slots_[s].Key != 0 && Slots_[s].Key != Colour + 1) s = (s + 1) & mask;
    return s;
  }
  void Grow() {
    std::vector<TSlot> old = std::move(Slots_);
    Slots_.assign(old.size() * 2, TSlot{});
    for (const TSlot& slot : old)
      if (slot.Key != 0) Slots_[Find(slot.Key - 1)] = slot;
  }

  std::span<const uint32_t> Palette_;
  int Transparent_ = -1, Bound_ = 0;
  std::vector<TSlot> Slots_;
  size_t Count_ = 0;
  std::vector<uint8_t> List_;
};

namespace {
bool HasColour(uint32_t Target) { return (Target >> 24) == 0; }
// Strings looked at, beyond the first, in the search for the longest one.
constexpr int kSearchBudget = 48;
// Steps of the search from each other colour a string may start with.
constexpr int kRootBudget = 16;
}  // namespace

TCodePlanner::TCodePlanner()
    : Table_(std::make_unique<TStringHash>()), Children_(std::make_unique<TChildLists>()),
      Near_(std::make_unique<TNearColours>()) {}
TCodePlanner::~TCodePlanner() = default;

int64_t TCodePlanner::Plan(const TCodePlan& Plan, std::span<const uint16_t> Choices, std::span<uint8_t> Out) {
  const int codeSize = Plan.CodeSize < 2 ? 2 : Plan.CodeSize;
  const int clear = 1 << codeSize, firstFree = clear + 2, initialWidth = codeSize + 1;
  const int t = Plan.Transparent;
  const bool search = Plan.Bound > 0 || Plan.Search;
  TStringHash& table = *Table_;
  TChildLists* children = Children_.get();
  table.Clear();
  if (search) children->Clear();
  int64_t bits = initialWidth;  // the first clear code
  int width = initialWidth, widthLimit = (1 << width) - 1, next = firstFree;

  // The first index of a string: the one before it again where allowed (runs stay
  // runs), else transparent where allowed, else the pixel's own colour.
  auto start = [&](size_t I, int Previous) {
    const uint16_t c = Choices[I];
    const int own = c & kIndexMask;
    const bool free = (c & kMayBeTransparent) != 0 && t >= 0;
    if (Previous >= 0 && (Previous == own || (free && Previous == t))) return Previous;
    if (Plan.Bound > 0 && Previous >= 0 && Previous != t && HasColour(Plan.Targets[I]) &&
        static_cast<size_t>(Previous) < Plan.Palette.size() &&
        ColourDistance(Plan.Palette[static_cast<size_t>(Previous)], Plan.Targets[I]) <= Plan.Bound)
      return Previous;
    if (free) return t;
    return own;
  };

  if (Choices.empty()) return 0;
  if (search) {
    // Each string is the longest the table holds whose every pixel is close enough
    // (of those, the nearest the true colours), found by a search of the strings that
    // extend it within a budget of steps; and it starts with whichever colour close
    // enough to its first pixel the longest string goes on from.
    const size_t n = Choices.size();
    // The distance of Pixel at I, or -1 when it may not stand there.
    auto distanceAt = [&](int Pixel, size_t I) {
      const uint16_t c = Choices[I];
      if (Pixel == (c & kIndexMask) || (Pixel == t && (c & kMayBeTransparent) != 0)) return 0;
      if (Pixel == t || !HasColour(Plan.Targets[I]) || static_cast<size_t>(Pixel) >= Plan.Palette.size()) return -1;
      const int distance = ColourDistance(Plan.Palette[static_cast<size_t>(Pixel)], Plan.Targets[I]);
      return distance <= Plan.Bound ? distance : -1;
    };
    // Without loss a pixel may take at most two indexes: the strings that extend a
    // code are then looked up in the table, instead of going through all of them.
    // Either way they come in the order of their codes, the last made first.
    const bool lookups = Plan.Bound == 0;
    constexpr int kBelowAll = 4096;
    // The string the one before makes with a start being tried, not yet in the table.
    int pendingPrefix = -1, pendingPixel = -1, pendingCode = 0;
    auto lookup = [&](int Prefix, int Pixel) {
      return Prefix == pendingPrefix && Pixel == pendingPixel ? pendingCode : table.Find(Prefix, Pixel);
    };
    // Without loss: of the strings that extend Code with a pixel that may stand at
    // Position, the one of the largest code below Below; 0: none.
    auto childBelow = [&](int Code, size_t Position, int Below) {
      const uint16_t c = Choices[Position];
      const int own = c & kIndexMask;
      int a = own < clear ? lookup(Code, own) : 0;
      int b = (c & kMayBeTransparent) != 0 && t >= 0 && t != own ? lookup(Code, t) : 0;
      if (a >= Below) a = 0;
      if (b >= Below) b = 0;
      return std::max(a, b);
    };
    std::vector<TStep>& stack = Stack_;
    auto search = [&](size_t At, int Root, int RootCost, int Budget) {
      TFound found{Root, 1, RootCost};
      stack.clear();
      stack.push_back({Root, 1, lookups ? kBelowAll : children->First(Root), RootCost});
      while (!stack.empty() && Budget > 0) {
        TStep& step = stack.back();
        const size_t position = At + static_cast<size_t>(step.Depth);
        int child = 0, distance = 0;
        if (position < n && lookups) {
          child = childBelow(step.Code, position, step.Child);
          step.Child = child;
        } else if (position < n) {
          child = step.Child;
          while (child != 0 && (distance = distanceAt(children->Pixel(child), position)) < 0) child = children->Next(child);
          if (child != 0) step.Child = children->Next(child);
        }
        if (child == 0) {
          stack.pop_back();
          continue;
        }
        --Budget;
        const int d = step.Depth + 1, cost = step.Cost + distance;
        if (d > found.Depth || (d == found.Depth && cost < found.Cost)) found = {child, d, cost};
        stack.push_back({child, d, lookups ? kBelowAll : children->First(child), cost});
      }
      // Carried on as far as it goes, so that the compressor, which takes the longest
      // string there is, parses the pixels as they were chosen.
      for (bool more = true; more && At + static_cast<size_t>(found.Depth) < n;) {
        more = false;
        TFound nearest{0, 0, 0};
        const size_t position = At + static_cast<size_t>(found.Depth);
        if (lookups) nearest.Best = childBelow(found.Best, position, kBelowAll);
        for (int child = lookups ? 0 : children->First(found.Best); child != 0; child = children->Next(child)) {
          const int distance = distanceAt(children->Pixel(child), position);
          if (distance >= 0 && (nearest.Best == 0 || distance < nearest.Cost)) nearest = {child, 0, distance};
        }
        if (nearest.Best != 0) {
          found = {nearest.Best, found.Depth + 1, found.Cost + nearest.Cost};
          more = true;
        }
      }
      return found;
    };
    const int colours = static_cast<int>(std::min<size_t>(Plan.Palette.size(), static_cast<size_t>(clear)));
    TNearColours& near = *Near_;
    if (Plan.Bound > 0) near.Reset(Plan.Palette, colours, t, Plan.Bound);
    size_t at = 0;
    int root = start(0, -1);
    TFound found = search(0, root, distanceAt(root, 0), kSearchBudget);
    for (;;) {
      const int best = found.Best, depth = found.Depth;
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
      int pixel = start(at, Out[at - 1]);
      if (next >= 4095) {
        bits += width;
        width = initialWidth;
        widthLimit = (1 << width) - 1;
        next = firstFree;
        children->Clear();
        if (lookups) table.Clear();
        found = search(at, pixel, distanceAt(pixel, at), 0);
        continue;
      }
      // Each start is tried with the code the string before makes with it, as the
      // compressor will have it.
      // Searches from the start Pixel, with the string it makes after the one before.
      auto searchFrom = [&](int Pixel, int Cost, int Budget) {
        children->Add(best, Pixel, next);
        pendingPrefix = best;
        pendingPixel = Pixel;
        pendingCode = next;
        const TFound result = search(at, Pixel, Cost, Budget);
        pendingPrefix = -1;
        children->Undo(best, next);
        return result;
      };
      found = searchFrom(pixel, distanceAt(pixel, at), kSearchBudget);
      auto tryStart = [&](int Other) {
        if (Other == pixel || children->First(Other) == 0) return;
        const int cost = distanceAt(Other, at);
        if (cost < 0) return;
        const TFound tried = searchFrom(Other, cost, kRootBudget);
        if (tried.Depth > found.Depth || (tried.Depth == found.Depth && tried.Cost < found.Cost)) {
          found = tried;
          pixel = Other;
        }
      };
      // The other colours the pixel may take, in the order of their indexes: its own and
      // the transparent one, and under loss those close enough to its colour.
      const uint16_t c = Choices[at];
      const int own = c & kIndexMask, free = (c & kMayBeTransparent) != 0 && t >= 0 ? t : -1;
      if (Plan.Bound > 0 && HasColour(Plan.Targets[at])) {
        const std::span<const uint8_t> close = near.Of(Plan.Targets[at]);
        bool freeTried = free < 0;
        for (const uint8_t other : close) {
          if (!freeTried && free < other) {
            tryStart(free);
            freeTried = true;
          }
          tryStart(other);
        }
        if (!freeTried) tryStart(free);
      } else {
        const int low = std::min(own, free), high = std::max(own, free);
        if (low >= 0 && low < colours) tryStart(low);
        if (high != low && high < colours) tryStart(high);
      }
      children->Add(best, pixel, next);
      if (lookups) table.Insert(best, pixel, next);
      ++next;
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
    } else {
      table.Insert(prefix, pixel, next);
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
