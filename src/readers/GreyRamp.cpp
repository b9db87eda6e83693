/*
 * Builds a palette whose entries have equal red, green and blue: GreyRamp(16, 16) gives 0, 16, 32
 * up to 240.
 */
#include "readers/GreyRamp.h"

#include <vector>

namespace colvarin {

TPalette GreyRamp(int Count, int Step) {
  std::vector<TPaletteEntry> entries(static_cast<size_t>(Count));
  for (int k = 0; k < Count; ++k) {
    const auto g = static_cast<uint8_t>(k * Step);
    entries[static_cast<size_t>(k)] = {g, g, g, 0};
  }
  return TPalette(std::move(entries));
}

}  // namespace colvarin
