// How often each exact colour occurs in one picture or over several (the frames of
// an animation are added one after the other), for the best palette.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/ZeroedBuffer.h"

namespace colvarin {

struct TColorCount {
  uint8_t Red, Green, Blue;
  uint32_t Count;
};

class TTrueColorHistogram {
public:
  // The table of every 24-bit colour is 64 MB of address space; only the pages of the
  // colours met are ever written.
  TTrueColorHistogram();

  // Counts the pixels of a 24-bit bitmap; any other format raises EInvalidGraphic.
  void Add(const TBitmap& Bitmap);
  // Counts rows of Width blue-green-red pixels, Rows[y] the address of row y.
  void AddRows(const std::vector<const uint8_t*>& Rows, int Width);

  // The colours met, in order of blue, then green, then red.
  std::vector<TColorCount> Colors() const;

private:
  uint32_t* Counts() { return reinterpret_cast<uint32_t*>(Table_.data()); }
  const uint32_t* Counts() const { return reinterpret_cast<const uint32_t*>(Table_.data()); }

  void AddChunk(std::span<const uint8_t* const> Rows, int Width);
  void Halve();

  // Whether any colour of a block of 4096 was counted: listing the colours skips the
  // others without reading (and so mapping) their pages.
  static constexpr int kBlockBits = 12;
  static constexpr size_t kBlocks = size_t{1} << (24 - kBlockBits);
  std::array<uint8_t, kBlocks> Touched_{};
  TZeroedBuffer Table_;
  // The sum of the counts, which bounds each of them.
  uint64_t Weight_ = 0;
};

}  // namespace colvarin
