/*
 * Moves the colour indexes of separate frames onto one table for the animation. StartFrom fixes
 * the table's size and places the first frame; Take then places later ones, reusing, adding or
 * approximating their colours. Entries below Used_ are filled and indexed by packed colour in
 * Index_, and the last entry is kept for transparent pixels.
 */
#include "batch/SharedColours.h"

#include <algorithm>
#include <array>

namespace colvarin {

namespace {

uint32_t Key(const TGIFColor& C) { return C.Red | (C.Green << 8) | (C.Blue << 16); }

}  // namespace

std::optional<TSharedColours> TSharedColours::StartFrom(TFrameCodes& First) {
  if (!First.Exact || First.Colours.size() > 255) return std::nullopt;
  TSharedColours shared;
  // The last entry is reserved, so 127 colours still fit in 128 entries, while 128 colours need
  // 256.
  shared.Colours_.resize(First.Colours.size() < 128 ? 128 : 256);
  if (!shared.Take(First, 0)) return std::nullopt;
  return shared;
}

bool TSharedColours::Take(TFrameCodes& Codes, double MaxError) {
  if (!Codes.Exact) return false;
  // The transparent entry is taken to be the last of the frame's colours, so the loops over own
  // leave it out.
  const int own = static_cast<int>(Codes.Colours.size()) - (Codes.Transparent >= 0 ? 1 : 0);
  std::array<int64_t, 256> uses{};
  for (uint8_t index : Codes.Indices) ++uses[index];
  // The colours the table lacks, the most used first: they get the free entries.
  std::vector<int> missing;
  std::array<int, 256> to{};
  for (int i = 0; i < own; ++i) {
    const auto at = Index_.find(Key(Codes.Colours[static_cast<size_t>(i)]));
    if (at == Index_.end())
      missing.push_back(i);
    else
      to[static_cast<size_t>(i)] = at->second;
  }
  std::stable_sort(missing.begin(), missing.end(),
                   [&](int A, int B) { return uses[static_cast<size_t>(A)] > uses[static_cast<size_t>(B)]; });
  // A table of 128 with 120 used has 127 - 120 = 7 free entries.
  const size_t added = std::min(missing.size(), static_cast<size_t>(Transparent() - Used_));
  // Worked out on a copy: a refusal further down must leave the table and the codes as they were.
  std::vector<TGIFColor> table(Colours_.begin(), Colours_.begin() + Used_);
  for (size_t k = 0; k < added; ++k) {
    to[static_cast<size_t>(missing[k])] = Used_ + static_cast<int>(k);
    table.push_back(Codes.Colours[static_cast<size_t>(missing[k])]);
  }
  // The rest take the nearest colour, if the changed pixels stay close enough on average.
  int64_t error = 0, changed = 0;
  for (int i = 0; i < own; ++i) changed += uses[static_cast<size_t>(i)];
  for (size_t k = added; k < missing.size(); ++k) {
    const TGIFColor& c = Codes.Colours[static_cast<size_t>(missing[k])];
    int best = 0;
    for (size_t t = 1; t < table.size(); ++t)
      if (SquaredDistance(table[t], c) < SquaredDistance(table[static_cast<size_t>(best)], c)) best = static_cast<int>(t);
    to[static_cast<size_t>(missing[k])] = best;
    error += uses[static_cast<size_t>(missing[k])] * SquaredDistance(table[static_cast<size_t>(best)], c);
  }
  // The error sums three channels, hence the 3: a MaxError of 4 over 1000 changed pixels allows
  // 12000.
  if (changed > 0 && static_cast<double>(error) > MaxError * 3.0 * static_cast<double>(changed)) return false;
  for (size_t k = 0; k < added; ++k) {
    Colours_[static_cast<size_t>(Used_)] = table[static_cast<size_t>(Used_)];
    Index_.emplace(Key(table[static_cast<size_t>(Used_)]), static_cast<uint8_t>(Used_));
    ++Used_;
  }
  if (Codes.Transparent >= 0) {
    to[static_cast<size_t>(Codes.Transparent)] = Transparent();
    Codes.Transparent = Transparent();
  }
  for (uint8_t& index : Codes.Indices) index = static_cast<uint8_t>(to[index]);
  Codes.Colours.clear();
  return true;
}

}  // namespace colvarin
