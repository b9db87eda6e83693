// Logical palettes: owned objects standing in for palette handles, the stock
// palette of the 20 system colours and the fixed 16- and 256-colour palettes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Color.h"

namespace colvarin {

// Entry flags.
constexpr uint8_t PC_RESERVED = 0x01;
constexpr uint8_t PC_EXPLICIT = 0x02;
constexpr uint8_t PC_NOCOLLAPSE = 0x04;

struct TPaletteEntry {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
  bool operator==(const TPaletteEntry&) const = default;
};

constexpr uint16_t kPaletteVersion = 0x300;
constexpr int kMaxPaletteEntries = 256;

// A logical palette: version 0x300 and up to 256 entries.
class TPalette {
public:
  TPalette() = default;
  explicit TPalette(std::vector<TPaletteEntry> Entries);

  uint16_t Version() const { return kPaletteVersion; }
  int Count() const { return static_cast<int>(Entries_.size()); }
  std::span<const TPaletteEntry> Entries() const { return Entries_; }
  const TPaletteEntry& operator[](int Index) const { return Entries_[static_cast<size_t>(Index)]; }
  TColor ColorOf(int Index) const;

  // Copies up to Out.size() entries starting at Start; returns how many were copied.
  int GetPaletteEntries(int Start, std::span<TPaletteEntry> Out) const;
  // Overwrites entries from Start; returns how many were set.
  int SetPaletteEntries(int Start, std::span<const TPaletteEntry> In);
  // Grows or shrinks to Count entries (new ones black); at most 256.
  void Resize(int Count);

  // Index of the entry nearest to the colour (squared distance; the lowest index wins ties).
  int NearestIndex(uint8_t R, uint8_t G, uint8_t B, int First = 0) const;

  bool operator==(const TPalette&) const = default;

private:
  std::vector<TPaletteEntry> Entries_;
};

// Index of the entry nearest to the colour by squared distance, the lowest index winning
// ties; 0 when there is none.
int NearestEntry(std::span<const TPaletteEntry> Entries, int R, int G, int B);

using TPaletteHandle = std::unique_ptr<TPalette>;

// The stock default palette: the ten low system colours then the ten high ones.
const TPalette& DefaultPalette();
// The 16 colours of the classic display: the stock palette without its four
// reserved tints (entries 8 to 11).
const TPalette& SystemPalette16();
// The 256-colour halftone palette: the ten low system colours, the 6 x 6 x 6 colour
// cube, 20 greys and the ten high system colours.
const TPalette& HalftonePalette256();

}  // namespace colvarin
