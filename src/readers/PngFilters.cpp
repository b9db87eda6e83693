#include "readers/PngFilters.h"

#include <cstdlib>

namespace colvarin {

namespace {

// The predictor of the PNG standard: the neighbour (left a, above b, upper left c)
// nearest to a + b - c, ties to a, then b. Written without branches on the data.
inline int Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  const int bc = pb <= pc ? b : c;
  return pa <= pb && pa <= pc ? a : bc;
}

// Filters that look back one pixel, with the pixel size known to the compiler so
// that the bytes of the pixel behind stay in registers.
template <size_t Bpp>
void UnfilterBack(uint8_t Filter, uint8_t* r, const uint8_t* p, size_t n) {
  const size_t lead = Bpp < n ? Bpp : n;
  switch (Filter) {
    case 1:
      for (size_t i = Bpp; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + r[i - Bpp]);
      break;
    case 3:
      for (size_t i = 0; i < lead; ++i) r[i] = static_cast<uint8_t>(r[i] + (p[i] >> 1));
      for (size_t i = Bpp; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + ((r[i - Bpp] + p[i]) >> 1));
      break;
    case 4:
      for (size_t i = 0; i < lead; ++i) r[i] = static_cast<uint8_t>(r[i] + p[i]);
      for (size_t i = Bpp; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + Paeth(r[i - Bpp], p[i], p[i - Bpp]));
      break;
    default:
      break;
  }
}

void UnfilterBackAny(uint8_t Filter, uint8_t* r, const uint8_t* p, size_t n, size_t bpp) {
  const size_t lead = bpp < n ? bpp : n;
  switch (Filter) {
    case 1:
      for (size_t i = bpp; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + r[i - bpp]);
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

}  // namespace

void PngUnfilterRow(uint8_t Filter, std::span<uint8_t> Row, std::span<const uint8_t> Prior, int Bpp) {
  uint8_t* r = Row.data();
  const uint8_t* p = Prior.data();
  const size_t n = Row.size();
  if (Filter == 2) {
    for (size_t i = 0; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + p[i]);
    return;
  }
  if (Filter != 1 && Filter != 3 && Filter != 4) return;
  switch (Bpp) {
    case 1: UnfilterBack<1>(Filter, r, p, n); break;
    case 2: UnfilterBack<2>(Filter, r, p, n); break;
    case 3: UnfilterBack<3>(Filter, r, p, n); break;
    case 4: UnfilterBack<4>(Filter, r, p, n); break;
    case 6: UnfilterBack<6>(Filter, r, p, n); break;
    case 8: UnfilterBack<8>(Filter, r, p, n); break;
    default: UnfilterBackAny(Filter, r, p, n, static_cast<size_t>(Bpp)); break;
  }
}

}  // namespace colvarin
