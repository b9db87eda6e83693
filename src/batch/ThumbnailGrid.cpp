/*
 * Pure arithmetic for the thumbnail layout: positions in the grid, and the drawn size that keeps a
 * picture's proportions.
 */
#include "batch/ThumbnailGrid.h"

#include <algorithm>

namespace colvarin {

std::vector<TThumbnailPlace> ThumbnailPlaces(int Count, int ClientWidth, int Size, int Gap) {
  std::vector<TThumbnailPlace> places;
  if (Count <= 0) return places;
  // Width 300 with the default size and gap gives 297 / 70 = 4 columns, so index 4 starts the
  // second row at (3, 73).
  const int columns = std::clamp((ClientWidth - Gap) / (Size + Gap), 1, Count);
  places.reserve(static_cast<size_t>(Count));
  for (int i = 0; i < Count; ++i)
    places.push_back({(Size + Gap) * (i % columns) + Gap, (Size + Gap) * (i / columns) + Gap});
  return places;
}

TThumbnailFit ThumbnailImageSize(int Width, int Height, int Size) {
  if (Height < Width) {
    const double ratio = static_cast<double>(Height) / Width;
    // A 200 by 100 picture at Size 67 gives 65 by 31.
    return {Size - 2, std::max(1, static_cast<int>(Size * ratio) - 2)};
  }
  const double ratio = static_cast<double>(Width) / Height;
  return {std::max(1, static_cast<int>(Size * ratio) - 2), Size - 2};
}

}  // namespace colvarin
