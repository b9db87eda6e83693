// Where the batch window puts its thumbnails and how big a picture is drawn in one.
#pragma once

#include <vector>

namespace colvarin {

inline constexpr int kThumbnailSize = 67;
inline constexpr int kThumbnailGap = 3;

struct TThumbnailPlace {
  int Left;
  int Top;
};

// Row by row, as many columns as fit in ClientWidth ((width - gap) div (size +
// gap), at least one, at most Count), each thumbnail a gap from its neighbours.
std::vector<TThumbnailPlace> ThumbnailPlaces(int Count, int ClientWidth, int Size = kThumbnailSize,
                                             int Gap = kThumbnailGap);

struct TThumbnailFit {
  int Width;
  int Height;
};

// The picture's size inside a thumbnail of Size: the long side Size - 2, the
// short side trunc(Size * ratio) - 2, and never under one pixel, so a very
// elongated picture still shows a line.
TThumbnailFit ThumbnailImageSize(int Width, int Height, int Size = kThumbnailSize);

}  // namespace colvarin
