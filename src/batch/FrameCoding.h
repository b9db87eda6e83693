// One picture of an animation as the frame that shows it over the one before: the
// rectangle of the pixels that changed, with the still pixels in it transparent, on
// a colour table of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "gif/GIFColorMap.h"
#include "gif/GIFTypes.h"
#include "platform/Bitmap.h"
#include "platform/Types.h"

namespace colvarin {

struct TFrameCodes {
  TRect Bounds{};                   // on the screen
  std::vector<TGIFColor> Colours;   // the frame's colour table; empty: the shared one
  std::vector<uint8_t> Indices;     // Bounds' width x height, rows top to bottom
  int Transparent = -1;             // the index of the still pixels, or -1
  bool Exact = false;               // every pixel keeps its colour
};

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

// Picture and Previous (when there is one) are 24-bit bitmaps of the same size. A
// pixel equal to the one before is still: it shows through, so it never flickers
// with the dither of the pixels around it. The changed pixels keep their exact
// colours when there are few enough; otherwise they get the best palette of the
// changed rectangle, mapped with Dither. A picture equal to the one before gives a
// single transparent pixel, which still carries the frame's delay.
TFrameCodes CodeFrame(const TBitmap& Picture, const TBitmap* Previous, TDitherKind Dither);


}  // namespace colvarin
