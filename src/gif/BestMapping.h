// The best palette's own mapping: the exactly nearest colour for every pixel, and
// an error diffusion that keeps noise out of smooth and flat areas.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/ColorLookup.h"
#include "gif/GIFTypes.h"
#include "platform/Bitmap.h"
#include "platform/Palette.h"

namespace colvarin {

// Nearest colour by squared distance over the three channels, exact for every colour
// (the lowest index on a tie). Each 4 x 4 x 4 cell of colours keeps, once a colour
// inside it is first looked up, the few entries that can be nearest to a colour of
// the cell, in order of their distance to it: a search looks at those alone and stops
// at the first that cannot be nearer than the best found. Cells are built as they
// are first met, so one lookup serves one thread.
class TExactColorLookup final : public TColorLookup {
public:
  explicit TExactColorLookup(const TPalette& Palette);
  std::string ClassName() const override { return "TExactColorLookup"; }

  uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override {
    return Map(Red, Green, Blue, R, G, B);
  }
  uint8_t Map(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    const uint8_t index = Nearest(Red, Green, Blue);
    const TPaletteEntry& e = Entries_[index];
    R = e.peRed;
    G = e.peGreen;
    B = e.peBlue;
    return index;
  }
  uint8_t Nearest(int Red, int Green, int Blue) {
    // Dithered pixels come back to the same colours often: the last answer for a
    // colour is kept in a small table by a hash of the colour.
    const uint64_t colour = static_cast<uint64_t>(Red | (Green << 8) | (Blue << 16));
    uint64_t& recent = Recent_[(static_cast<uint32_t>(colour) * 2654435761u) >> (32 - kRecentBits)];
    if ((recent >> 8) == colour + 1) return static_cast<uint8_t>(recent);
    const uint8_t index = Search(Red, Green, Blue);
    recent = (colour + 1) << 8 | index;
    return index;
  }

private:
  static constexpr int kRecentBits = 14;

  uint8_t Search(int Red, int Green, int Blue) {
    const size_t key = static_cast<size_t>((Red >> 2) | ((Green >> 2) << 6) | ((Blue >> 2) << 12));
    if (Cells_[key].Count == 0) Build(key);
    const TCell cell = Cells_[key];
    const uint32_t* c = Candidates_.data() + cell.Start;
    const uint32_t* const end = c + cell.Count;
    int best = 1 << 30;
    uint32_t bestIndex = 0;
    // Each candidate is its distance to the cell, shifted left by 8, or its index.
    for (; c < end && static_cast<int>(*c >> 8) <= best; ++c) {
      const uint32_t index = *c & 255;
      const int d = Distance(index, Red, Green, Blue);
      if (d < best || (d == best && index < bestIndex)) {
        best = d;
        bestIndex = index;
      }
    }
    return static_cast<uint8_t>(bestIndex);
  }

  struct TCell {
    uint32_t Start = 0;
    uint32_t Count = 0;  // 0 until built: a built cell holds at least one entry
  };

  int Distance(uint32_t Index, int Red, int Green, int Blue) const {
    const TPaletteEntry& e = Entries_[Index];
    const int dr = e.peRed - Red, dg = e.peGreen - Green, db = e.peBlue - Blue;
    return dr * dr + dg * dg + db * db;
  }
  void Build(size_t Key);

  std::array<TPaletteEntry, 256> Entries_{};
  // The entries that can be nearest in each cube of 16 levels, made first.
  std::vector<std::vector<uint8_t>> Coarse_;
  std::vector<TCell> Cells_;
  std::vector<uint32_t> Candidates_;
  // The colour plus one shifted left by 8, or its index; 0 for none.
  std::vector<uint64_t> Recent_ = std::vector<uint64_t>(size_t{1} << kRecentBits);
};

// Bitmap (converted to 24 bits in place) as a new 8-bit bitmap whose colour table is
// Palette (1 to 256 colours), each pixel on its nearest colour: plainly for
// dkNearest, by the best palette's own error diffusion for dkFloydSteinberg, by the
// dither kind's engine otherwise. An unknown dither kind gives an empty bitmap.
std::unique_ptr<TBitmap> MapOntoBestPalette(TBitmap& Bitmap, const TPalette& Palette, TDitherKind Dither);

}  // namespace colvarin
