// Choosing a frame's indexes for the LZW compressor. Where a pixel may take more
// than one index (transparent or its own colour where it repeats the screen below;
// under lossy compression any colour close enough to its own), the index that
// extends the string being matched is taken, so that the codes cover more pixels.
// The plain compressor parses the chosen pixels exactly as the choice did, so the
// size counted here is the size of the image data it writes for them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace colvarin {

// One pixel's choice: the index of its own colour (kNoIndex when the palette lacks
// it), with kMayBeTransparent when the transparent index shows the same thing.
inline constexpr uint16_t kNoIndex = 0x1FF;
inline constexpr uint16_t kMayBeTransparent = 0x8000;
inline constexpr uint16_t kIndexMask = 0x1FF;

struct TCodePlan {
  int CodeSize = 8;      // 2 to 8; every index chosen is below 2^CodeSize
  int Transparent = -1;  // the transparent index, -1: none
  // Colours of the indexes (0x00BBGGRR) for lossy choices; Targets, the pixels' own
  // colours (a set high byte: no colour, the pixel must stay transparent).
  std::span<const uint32_t> Palette;
  std::span<const uint32_t> Targets;
  // The largest ColourDistance a lossy substitution may have; 0: lossless.
  int Bound = 0;
  // Where a pixel may be transparent or its own colour, which one a string tries first.
  bool OwnFirst = false;
  // Without loss too, each string is the longest that a search of the choices finds
  // (Palette and Targets given), instead of the first choice that extends it.
  bool Search = false;
};

// Weighted squared distance of two colours, green counting most.
inline int ColourDistance(uint32_t A, uint32_t B) {
  const int dr = static_cast<int>(A & 0xFF) - static_cast<int>(B & 0xFF);
  const int dg = static_cast<int>((A >> 8) & 0xFF) - static_cast<int>((B >> 8) & 0xFF);
  const int db = static_cast<int>((A >> 16) & 0xFF) - static_cast<int>((B >> 16) & 0xFF);
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

class TStringHash;
class TChildLists;
class TNearColours;

// Keeps its string tables from one frame to the next: a frame costs no allocation.
class TCodePlanner {
public:
  TCodePlanner();
  ~TCodePlanner();
  TCodePlanner(const TCodePlanner&) = delete;
  TCodePlanner& operator=(const TCodePlanner&) = delete;
  // Writes the chosen index of every pixel (in the order they are compressed) into
  // Out and answers the bytes of the image data: code size byte, sub-blocks,
  // terminator. Every pixel must have an index it may take (its own, or the
  // transparent one).
  int64_t Plan(const TCodePlan& Plan, std::span<const uint16_t> Choices, std::span<uint8_t> Out);

private:
  struct TStep {
    int Code, Depth, Child, Cost;
  };
  struct TFound {
    int Best, Depth, Cost;
  };
  std::unique_ptr<TStringHash> Table_;
  std::unique_ptr<TChildLists> Children_;
  std::unique_ptr<TNearColours> Near_;
  std::vector<TStep> Stack_;
};

}  // namespace colvarin
