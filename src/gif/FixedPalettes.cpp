/*
 * Builds each fixed palette afresh, either from computed entries or from a palette the platform
 * supplies, and hands it to the caller.
 */
#include "gif/FixedPalettes.h"

#include <vector>

namespace colvarin {

namespace {
// Level must be 0 to 255, since the cast keeps only the low eight bits.
TPaletteEntry Grey(int Level, uint8_t Flags) {
  const auto v = static_cast<uint8_t>(Level);
  return {v, v, v, Flags};
}
}  // namespace

// Blue varies fastest and red slowest, which gives each colour a computable index: i, j, k = 1, 2,
// 3 is entry 36 + 12 + 3 = 51 with the colour (51, 102, 153).
TPaletteHandle WebPalette216() {
  std::vector<TPaletteEntry> entries;
  entries.reserve(216);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k)
        entries.push_back({static_cast<uint8_t>(51 * i), static_cast<uint8_t>(51 * j),
                           static_cast<uint8_t>(51 * k), 0});
  return std::make_unique<TPalette>(std::move(entries));
}

TPaletteHandle GrayPalette256() {
  std::vector<TPaletteEntry> entries;
  entries.reserve(256);
  for (int i = 0; i < 256; ++i) entries.push_back(Grey(i, PC_NOCOLLAPSE));
  return std::make_unique<TPalette>(std::move(entries));
}

TPaletteHandle BlackWhitePalette() {
  return std::make_unique<TPalette>(std::vector<TPaletteEntry>{Grey(0, PC_NOCOLLAPSE), Grey(255, PC_NOCOLLAPSE)});
}

TPaletteHandle SystemGray4Palette() {
  return std::make_unique<TPalette>(std::vector<TPaletteEntry>{
      Grey(0x00, PC_NOCOLLAPSE), Grey(0x80, PC_NOCOLLAPSE), Grey(0xC0, PC_NOCOLLAPSE), Grey(0xFF, PC_NOCOLLAPSE)});
}

TPaletteHandle HalftonePalette() { return std::make_unique<TPalette>(HalftonePalette256()); }

TPaletteHandle SystemPalette20() { return std::make_unique<TPalette>(DefaultPalette()); }

}  // namespace colvarin
