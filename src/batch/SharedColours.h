// One colour table for the frames of an animation that have few colours.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "batch/FrameCoding.h"

namespace colvarin {

// The colour table of the whole animation, written in front of the frames: the first
// picture's colours when it has few enough, and those that later pictures bring while
// there is room. Its last entry is left for the still pixels of the frames that use it.
class TSharedColours {
public:
  // The table that the first frame's exact codes start, the codes moved onto it; none
  // when they are not exact or need all 256 entries. The table has 128 entries when
  // they hold the first frame's colours, else 256: the codes of every frame are then
  // a bit shorter, and the colours of later frames that find no room take their
  // nearest within the bound of Take.
  static std::optional<TSharedColours> StartFrom(TFrameCodes& First);
  // Moves exact codes onto the table, adding the colours it lacks while it has room
  // (the most used first); the others take their nearest colour in the table, as long
  // as the mean squared error of a channel over the changed pixels stays within
  // MaxError. False, the codes unchanged, when they are not exact or too far.
  bool Take(TFrameCodes& Codes, double MaxError);
  // 128 or 256 entries: the table's size is fixed before the frames that fill it.
  const std::vector<TGIFColor>& Colours() const { return Colours_; }
  int Transparent() const { return static_cast<int>(Colours_.size()) - 1; }

private:
  std::vector<TGIFColor> Colours_;
  std::unordered_map<uint32_t, uint8_t> Index_;
  int Used_ = 0;
};

}  // namespace colvarin
