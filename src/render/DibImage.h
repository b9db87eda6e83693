// Device-independent bitmaps inside metafile records, read by the platform's DIB
// reader and handed to Qt as an image.
#pragma once

#include <QImage>

#include <cstdint>
#include <span>

namespace colvarin {

struct TDibImage {
  QImage Image;           // top row first, 32 bits
  bool BottomUp = true;   // rows were stored bottom row first (source rectangles count from there)
};

// Info: the information header and colour table; Bits: the pixels. A DIB that does
// not read is an invalid metafile; one too large for memory, EOutOfMemory.
TDibImage ReadDibImage(std::span<const uint8_t> Info, std::span<const uint8_t> Bits);

}  // namespace colvarin
