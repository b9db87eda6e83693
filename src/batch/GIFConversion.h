// The program's main job without windows: a picture becomes a GIF of one frame
// (octree palette with the system colours, Floyd-Steinberg, LZW) and is saved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gif/GIFImage.h"
#include "platform/Bitmap.h"

namespace colvarin {

struct TGIFConversion {
  TReductionMethod ReductionMethod = rdOctreeSystem;
  TDitherKind DitherKind = dkFloydSteinberg;
  TCompressionKind CompressionKind = ckLZW;
  // A GIF input keeps all its frames as they are instead of becoming one (--animate).
  bool KeepFrames = false;
  // The frames are optimised before the GIF is written (--optimize).
  bool Optimize = false;
  // Lossy compression, 0 (none) to 200: a pixel may take a colour close to its own
  // where the codes get longer; the frames are then optimised too (--lossy).
  int Lossy = 0;
  // The largest file in bytes, 0: no limit (--max-size): the smallest lossy level,
  // then the smallest downscale, that makes the GIF fit.
  int64_t MaxSize = 0;
  // The palette is the octree's refined by k-means, mapped by nearest colour with
  // DitherKind, instead of ReductionMethod's (--reduction best).
  bool BestPalette = false;
  // Threads one conversion may use (0: one per core).
  int Threads = 0;
};

// A fresh GIF with the conversion's settings, its 24-bit source bitmap (SourceBitmapOf) assigned to it.
std::unique_ptr<TGIFImage> MakeGIF(TGraphic& Picture, const TGIFConversion& Settings = {});

// The same for a picture nobody needs afterwards, used up on the way: an opaque 24-bit
// bitmap gives its rows back as they are reduced, any other picture is gone once its
// source bitmap is made. The picture and the GIF's pixels are never held whole together.
std::unique_ptr<TGIFImage> MakeGIF(std::unique_ptr<TBitmap> Picture, const TGIFConversion& Settings = {});

// Writes the GIF beside FileName first and moves it into place once complete, so a
// failed save leaves an existing file as it was and nothing half-written behind
// (a device or FIFO is written straight into). "-" is standard output. Returns
// the bytes written.
int64_t SaveGIF(TGIFImage& GIF, const std::string& FileName);

// The GIF name proposed for a picture file: the text from the last dot of the name
// part on becomes ".gif", or ".gif" is appended (a.b.jpg gives a.b.gif).
std::string GIFFileNameFor(const std::string& FileName);

}  // namespace colvarin
