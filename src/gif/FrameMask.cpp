/*
 * Keeps the mask bits in one zeroed buffer for callers to fill in place, and copies them row by
 * row into a new 1-bit bitmap on request.
 */
#include "gif/FrameMask.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

// RowBytes_ is computed from the clamped Width_, so Width_ must stay declared first; a width of 17
// gives 32 / 16 * 2 = 4 bytes.
TMaskBuilder::TMaskBuilder(int Width, int Height)
    : Width_(std::max(Width, 0)), Height_(std::max(Height, 0)), RowBytes_((Width_ + 15) / 16 * 2) {
  TranslateOutOfMemory([&] { Bits_.assign(static_cast<size_t>(RowBytes_) * static_cast<size_t>(Height_), 0); });
}

std::unique_ptr<TBitmap> TMaskBuilder::MakeBitmap() const {
  auto mask = std::make_unique<TBitmap>(Width_, Height_, pf1bit);
  const TPalette blackWhite(std::vector<TPaletteEntry>{{0, 0, 0, 0}, {255, 255, 255, 0}});
  mask->SetPalette(&blackWhite);
  // The two row lengths may differ in padding, so only the bytes both have are copied; the memset
  // clears the rest.
  const size_t bytes = std::min<size_t>(static_cast<size_t>(RowBytes_), static_cast<size_t>(mask->RowBytes()));
  for (int y = 0; y < Height_; ++y) {
    uint8_t* row = mask->ScanLine(y);
    std::memset(row, 0, static_cast<size_t>(mask->RowBytes()));
    std::memcpy(row, Bits_.data() + static_cast<size_t>(y) * static_cast<size_t>(RowBytes_), bytes);
  }
  return mask;
}

}  // namespace colvarin
