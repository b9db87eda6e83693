// Row pointers of a pf24bit bitmap, fetched once so that the effects index rows directly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace colvarin {

inline std::vector<uint8_t*> RowPointers(TBitmap& Picture) {
  std::vector<uint8_t*> rows(static_cast<size_t>(Picture.Height()));
  for (int y = 0; y < Picture.Height(); ++y) rows[static_cast<size_t>(y)] = Picture.ScanLine(y);
  return rows;
}

}  // namespace colvarin
