/*
 * Keeps a colour table of bounded length, finds the entry closest to a colour and builds three
 * stock palettes. Those are constants made on first call from one table of 20 colours and shared
 * by reference. Copies in and out are clipped to the entries that exist and never grow the table;
 * Resize does that.
 */
#include "platform/Palette.h"

#include <algorithm>

namespace colvarin {

TPalette::TPalette(std::vector<TPaletteEntry> Entries) : Entries_(std::move(Entries)) {
  if (Entries_.size() > kMaxPaletteEntries) Entries_.resize(kMaxPaletteEntries);
}

TColor TPalette::ColorOf(int Index) const {
  // A negative index becomes a huge size_t, so at() throws std::out_of_range for it as for one
  // past the end.
  const TPaletteEntry& e = Entries_.at(static_cast<size_t>(Index));
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

int TPalette::GetPaletteEntries(int Start, std::span<TPaletteEntry> Out) const {
  if (Start < 0 || Start >= Count()) return 0;
  // With 16 entries, a Start of 10 and room for 20, 6 are copied.
  const int n = std::min<int>(static_cast<int>(Out.size()), Count() - Start);
  std::copy_n(Entries_.begin() + Start, n, Out.begin());
  return n;
}

int TPalette::SetPaletteEntries(int Start, std::span<const TPaletteEntry> In) {
  if (Start < 0 || Start >= Count()) return 0;
  const int n = std::min<int>(static_cast<int>(In.size()), Count() - Start);
  std::copy_n(In.begin(), n, Entries_.begin() + Start);
  return n;
}

void TPalette::Resize(int Count) {
  Entries_.resize(static_cast<size_t>(std::clamp(Count, 0, kMaxPaletteEntries)));
}

int NearestEntry(std::span<const TPaletteEntry> Entries, int R, int G, int B) {
  int best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (size_t i = 0; i < Entries.size(); ++i) {
    const TPaletteEntry& e = Entries[i];
    const int dr = e.peRed - R, dg = e.peGreen - G, db = e.peBlue - B;
    const int d = dr * dr + dg * dg + db * db;
    // Squared distances between 8-bit colours reach at most 3 * 255 * 255 = 195075, so the first
    // entry always replaces the initial value. The strict comparison gives ties to the lowest
    // index; an empty span yields 0.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

int TPalette::NearestIndex(uint8_t R, uint8_t G, uint8_t B, int First) const {
  // First must not be negative. When no entry is left to search it comes back unchanged, so the
  // result may lie past the table's end.
  if (First >= Count()) return First;
  return First + NearestEntry(std::span(Entries_).subspan(static_cast<size_t>(First)), R, G, B);
}

namespace {
// The order matters: the 256-colour palette puts the first ten at its start and the last ten at
// its end, and entries 8 to 11 are those the 16-colour one skips.
constexpr TPaletteEntry kSystem20[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};
}  // namespace

const TPalette& DefaultPalette() {
  static const TPalette palette(std::vector<TPaletteEntry>(std::begin(kSystem20), std::end(kSystem20)));
  return palette;
}

const TPalette& SystemPalette16() {
  static const TPalette palette = [] {
    std::vector<TPaletteEntry> e;
    for (int i = 0; i < 20; ++i)
      if (i < 8 || i > 11) e.push_back(kSystem20[i]);  // the four reserved tints are left out
    return TPalette(std::move(e));
  }();
  return palette;
}

const TPalette& HalftonePalette256() {
  static const TPalette palette = [] {
    // 10 system colours, 216 of the cube, 20 greys and 10 more system colours make 256. Cube
    // colour r, g, b sits at 10 + 36r + 6g + b, so pure red (5, 0, 0) is at 190.
    std::vector<TPaletteEntry> e(std::begin(kSystem20), std::begin(kSystem20) + 10);
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          e.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                       static_cast<uint8_t>(b * 51), 0});
    // Greys between the cube's levels.
    for (int i = 1; i <= 20; ++i) {
      // Runs 12, 24, 36 up to 242 and meets none of the cube's own greys, such as 51 or 102.
      const auto v = static_cast<uint8_t>(i * 255 / 21);
      e.push_back({v, v, v, 0});
    }
    e.insert(e.end(), std::begin(kSystem20) + 10, std::end(kSystem20));
    return TPalette(std::move(e));
  }();
  return palette;
}

}  // namespace colvarin
