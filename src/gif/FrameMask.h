// The transparency mask of a frame while it is built: one bit per pixel, most
// significant bit first, rows padded to 16 bits; a set bit marks a transparent
// pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Bitmap.h"

namespace colvarin {

class TMaskBuilder {
public:
  // A zero size builds nothing.
  TMaskBuilder(int Width, int Height);
  int RowBytes() const { return RowBytes_; }
  uint8_t* Row(int Y) { return Bits_.data() + static_cast<size_t>(Y) * static_cast<size_t>(RowBytes_); }
  const std::vector<uint8_t>& Bits() const { return Bits_; }
  void MarkSet() { AnySet_ = true; }
  bool AnySet() const { return AnySet_; }
  // A 1-bit bitmap (black, white) of the mask: white where the bit is set.
  std::unique_ptr<TBitmap> MakeBitmap() const;

private:
  int Width_;
  int Height_;
  int RowBytes_;
  std::vector<uint8_t> Bits_;
  bool AnySet_ = false;
};

}  // namespace colvarin
