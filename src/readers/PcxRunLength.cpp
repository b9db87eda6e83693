/*
 * Expands and packs PCX rows. The decoder carries its read position from one call to the next, so
 * rows must be requested in file order; the encoder has no state and appends to the caller's
 * vector.
 */
#include "readers/PcxRunLength.h"

#include <algorithm>

namespace colvarin {

void TPCXRowDecoder::DecodeRow(std::span<uint8_t> Row) {
  uint8_t* out = Row.data();
  const size_t n = Row.size();
  const uint8_t* in = Data_.data();
  const size_t size = Data_.size();
  size_t i = 0;
  while (i < n && Pos_ < size) {
    const uint8_t code = in[Pos_++];
    if (code <= 0xC0) {
      out[i++] = code;
      continue;
    }
    if (Pos_ >= size) break;
    const uint8_t value = in[Pos_++];
    // Cutting the count to the space left keeps the fill inside Row.
    const size_t count = std::min<size_t>(code & 0x3F, n - i);
    std::fill_n(out + i, count, value);
    i += count;
  }
  std::fill(out + i, out + n, uint8_t{0});
}

void PCXEncodeRow(std::span<const uint8_t> Row, std::vector<uint8_t>& Out) {
  const size_t n = Row.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t value = Row[i];
    size_t run = 1;
    while (i + run < n && run < 63 && Row[i + run] == value) ++run;
    // A lone 0x41 is stored as itself, but a lone 0xC5 would read back as a run code, so it
    // becomes 0xC1 0xC5.
    if (run == 1 && value < 0xC0) {
      Out.push_back(value);
    } else {
      Out.push_back(static_cast<uint8_t>(0xC0 + run));
      Out.push_back(value);
    }
    i += run;
  }
}

}  // namespace colvarin
