// The neighbourhood effects, each transforming a pf24bit bitmap in place: rows
// from the top, pixels from the left, so later pixels see changed neighbours.
// Neighbours that would fall outside the picture are taken at the nearest edge.
#pragma once

#include "platform/Bitmap.h"

namespace colvarin {

// Each channel against the pixel three to the right on the next row.
void EmbossEffect(TBitmap& Picture);
// Blocks of Size x Size from the top-left corner take their top-left colour.
void MosaicEffect(TBitmap& Picture, int Size);
// Average of the four corners at distance Distance.
void SplitBlurEffect(TBitmap& Picture, int Distance);
// Passes + 1 split blurs at distance 3.
void GaussianBlurEffect(TBitmap& Picture, int Passes);
// Passes of the four-neighbour average over the inner pixels.
void AntiAliasEffect(TBitmap& Picture, int Passes);
// Black outlines where the picture's 8-bit reduction changes index.
void TraceEffect(TBitmap& Picture, int Passes);

// The tile size for a tile count: max(10, Width div Count) by max(10, Height div Count).
struct TTileSize {
  int Width = 10;
  int Height = 10;
};
TTileSize TileSize(int Width, int Height, int Count);
// The tile count to keep for a picture: when both sides of the tile are at their
// minimum of 10, as many tiles as fit along the longer side (0 for a picture
// under 10 pixels both ways, which switches tiling off).
int EffectiveTileCount(int Width, int Height, int Count);
// The picture shrunk into one tile of TileSize(Count) by bilinear interpolation,
// repeated over it.
void TileEffect(TBitmap& Picture, int Count);

}  // namespace colvarin
