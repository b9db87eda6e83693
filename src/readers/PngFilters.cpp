#include "readers/PngFilters.h"

#include <cstdlib>
#include <cstring>

#include "platform/ByteOrder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The filters of 8-bit RGB: each pixel needs the one on its left, so the pixels go one
// at a time, the three channels side by side in one register. A pixel is read
// as the big-endian word that ends with it, whose low three bytes are then blue, green
// and red; the byte before the first pixel is the filter type.
#if defined(__SSE2__)

// Predictors of one pixel from the left pixel a, the one above b and the upper left c.
struct TSub {
  __m128i operator()(__m128i a, __m128i, __m128i) const { return a; }
};
struct TUp {
  __m128i operator()(__m128i, __m128i b, __m128i) const { return b; }
};
struct TNone {
  __m128i operator()(__m128i, __m128i, __m128i) const { return _mm_setzero_si128(); }
};
struct TPaeth {
  __m128i operator()(__m128i a8, __m128i b8, __m128i c8) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_unpacklo_epi8(a8, zero), b = _mm_unpacklo_epi8(b8, zero), c = _mm_unpacklo_epi8(c8, zero);
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    const __m128i pa = Abs(bc), pb = Abs(ac), pc = Abs(_mm_add_epi16(bc, ac));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i takeC = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(takeC, c), _mm_andnot_si128(takeC, b));
    const __m128i pick = _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
    return _mm_packus_epi16(pick, zero);
  }
  static __m128i Abs(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }
};
struct TAverage {
  // The rounded-up mean less the bit it rounded up by.
  __m128i operator()(__m128i a, __m128i b, __m128i) const {
    const __m128i odd = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1));
    return _mm_sub_epi8(_mm_avg_epu8(a, b), odd);
  }
};

inline __m128i Word(uint32_t V) { return _mm_cvtsi32_si128(static_cast<int>(V)); }

// One pixel; Bytes is 4 while the word above and the word written stay inside the rows,
// and 3 for the last pixel.
template <size_t Bytes, class Predict>
inline void UnfilterPixel(const uint8_t* f, const uint8_t* p, uint8_t* d, __m128i& a, __m128i& c) {
  uint32_t above = 0;
  std::memcpy(&above, p, Bytes);
  const __m128i b = Word(above);
  a = _mm_add_epi8(Word(LoadBE32({f, 4})), Predict{}(a, b, c));
  c = b;
  const auto out = static_cast<uint32_t>(_mm_cvtsi128_si32(a));
  std::memcpy(d, &out, Bytes);
}

template <class Predict>
void UnfilterToBgr(const uint8_t* f, const uint8_t* p, uint8_t* d, size_t Pixels) {
  if (Pixels == 0) return;
  __m128i a = _mm_setzero_si128(), c = a;
  for (size_t x = 1; x < Pixels; ++x, f += 3, p += 3, d += 3) UnfilterPixel<4, Predict>(f, p, d, a, c);
  UnfilterPixel<3, Predict>(f, p, d, a, c);
}

#else

struct TSub {
  int operator()(int a, int, int) const { return a; }
};
struct TUp {
  int operator()(int, int b, int) const { return b; }
};
struct TNone {
  int operator()(int, int, int) const { return 0; }
};
struct TPaeth {
  int operator()(int a, int b, int c) const { return Paeth(a, b, c); }
};
struct TAverage {
  int operator()(int a, int b, int) const { return (a + b) >> 1; }
};

template <class Predict>
void UnfilterToBgr(const uint8_t* f, const uint8_t* p, uint8_t* d, size_t Pixels) {
  int a[3] = {0, 0, 0}, c[3] = {0, 0, 0};
  for (size_t x = 0; x < Pixels; ++x, f += 3, p += 3, d += 3)
    for (int k = 0; k < 3; ++k) {
      a[k] = (f[3 - k] + Predict{}(a[k], p[k], c[k])) & 0xFF;
      c[k] = p[k];
      d[k] = static_cast<uint8_t>(a[k]);
    }
}

#endif

}  // namespace

void PngUnfilterRgbToBgr(std::span<const uint8_t> Filtered, std::span<const uint8_t> PriorBgr, std::span<uint8_t> Bgr) {
  if (Filtered.empty()) return;
  const size_t pixels = (Filtered.size() - 1) / 3;
  const uint8_t* f = Filtered.data();
  const uint8_t* p = PriorBgr.data();
  uint8_t* d = Bgr.data();
  switch (Filtered[0]) {
    case 1: UnfilterToBgr<TSub>(f, p, d, pixels); break;
    case 2: UnfilterToBgr<TUp>(f, p, d, pixels); break;
    case 3: UnfilterToBgr<TAverage>(f, p, d, pixels); break;
    case 4: UnfilterToBgr<TPaeth>(f, p, d, pixels); break;
    default: UnfilterToBgr<TNone>(f, p, d, pixels); break;
  }
}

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
    default: break;  // no pixel of the PNG standard has another size
  }
}

}  // namespace colvarin
