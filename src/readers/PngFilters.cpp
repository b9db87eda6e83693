#include "readers/PngFilters.h"

#include <cstdlib>

namespace colvarin {

namespace {

inline uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  if (pb <= pc) return static_cast<uint8_t>(b);
  return static_cast<uint8_t>(c);
}

}  // namespace

void PngUnfilterRow(uint8_t Filter, std::span<uint8_t> Row, std::span<const uint8_t> Prior, int Bpp) {
  uint8_t* r = Row.data();
  const uint8_t* p = Prior.data();
  const size_t n = Row.size();
  const size_t bpp = static_cast<size_t>(Bpp);
  const size_t lead = bpp < n ? bpp : n;
  switch (Filter) {
    case 1:
      for (size_t i = bpp; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + r[i - bpp]);
      break;
    case 2:
      for (size_t i = 0; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + p[i]);
      break;
    case 3:
      for (size_t i = 0; i < lead; ++i) r[i] = static_cast<uint8_t>(r[i] + (p[i] >> 1));
      for (size_t i = bpp; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + ((r[i - bpp] + p[i]) >> 1));
      break;
    case 4:
      for (size_t i = 0; i < lead; ++i) r[i] = static_cast<uint8_t>(r[i] + p[i]);
      for (size_t i = bpp; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + Paeth(r[i - bpp], p[i], p[i - bpp]));
      break;
    default:
      break;
  }
}

}  // namespace colvarin
