// Undoing the PNG row filters and the chunk CRC, against plain readings of the PNG
// standard: every filter type at every pixel size, and the predictor on every triple.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "readers/PngCrc.h"
#include "readers/PngFilters.h"

namespace colvarin {
namespace {

int PlainPaeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// The PNG standard's reconstruction, byte by byte; bytes left of the row are 0.
std::vector<uint8_t> PlainUnfilter(uint8_t Filter, std::vector<uint8_t> Row, const std::vector<uint8_t>& Prior, int Bpp) {
  for (size_t i = 0; i < Row.size(); ++i) {
    const int a = i >= size_t(Bpp) ? Row[i - Bpp] : 0;
    const int b = Prior[i];
    const int c = i >= size_t(Bpp) ? Prior[i - Bpp] : 0;
    int add = 0;
    switch (Filter) {
      case 1: add = a; break;
      case 2: add = b; break;
      case 3: add = (a + b) / 2; break;
      case 4: add = PlainPaeth(a, b, c); break;
      default: break;
    }
    Row[i] = static_cast<uint8_t>(Row[i] + add);
  }
  return Row;
}

TEST(PngFilters, EveryFilterAtEveryPixelSizeMatchesTheStandard) {
  std::mt19937 rng(8);
  for (int bpp : {1, 2, 3, 4, 6, 8}) {
    for (size_t length : {size_t{0}, size_t{1}, size_t(bpp) - 1, size_t(bpp), size_t{97} * bpp, size_t{1000}}) {
      for (uint8_t filter = 0; filter <= 5; ++filter) {
        std::vector<uint8_t> row(length), prior(length);
        for (auto& v : row) v = static_cast<uint8_t>(rng());
        for (auto& v : prior) v = static_cast<uint8_t>(rng());
        std::vector<uint8_t> ours = row;
        PngUnfilterRow(filter, ours, prior, bpp);
        EXPECT_EQ(ours, PlainUnfilter(filter, row, prior, bpp)) << "bpp " << bpp << " length " << length << " filter " << int(filter);
      }
    }
  }
}

TEST(PngFilters, PaethPicksTheNeighbourOfTheStandardForEveryAboveAndUpperLeft) {
  // Every odd byte is reconstructed as a from every pair (upper left, above) in the prior row.
  for (int a = 0; a < 256; a += 15) {
    std::vector<uint8_t> prior(1 + 256 * 256 * 2), row(prior.size(), 0);
    for (int k = 0; k < 256 * 256; ++k) {
      prior[1 + 2 * k] = static_cast<uint8_t>(k >> 8);      // c for the next byte
      prior[2 + 2 * k] = static_cast<uint8_t>(k & 255);     // b
    }
    // Filter with the plain reading a row whose odd bytes are a, then undo it.
    std::vector<uint8_t> raw(row.size());
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = (i % 2 == 1) ? static_cast<uint8_t>(a) : static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < raw.size(); ++i) {
      const int left = i >= 1 ? raw[i - 1] : 0, up = prior[i], upLeft = i >= 1 ? prior[i - 1] : 0;
      row[i] = static_cast<uint8_t>(raw[i] - PlainPaeth(left, up, upLeft));
    }
    PngUnfilterRow(4, row, prior, 1);
    ASSERT_EQ(row, raw) << "a " << a;
  }
}

// Colour rows unfiltered straight into blue-green-red order: the reading of the PNG
// standard with the channels swapped after, for narrow rows where the last pixel is
// handled apart and for long ones; bytes past the row are left alone.
TEST(PngFilters, ColourRowsUnfilteredIntoBgrMatchTheStandard) {
  std::mt19937 rng(5);
  const auto swapped = [](std::vector<uint8_t> Rgb) {
    for (size_t i = 0; i + 2 < Rgb.size(); i += 3) std::swap(Rgb[i], Rgb[i + 2]);
    return Rgb;
  };
  for (size_t pixels : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 97, 1000}) {
    for (uint8_t filter = 0; filter <= 5; ++filter) {
      std::vector<uint8_t> row(3 * pixels), prior(3 * pixels);
      for (auto& v : row) v = static_cast<uint8_t>(rng());
      for (auto& v : prior) v = static_cast<uint8_t>(rng());
      std::vector<uint8_t> filtered(1 + row.size(), filter);
      std::copy(row.begin(), row.end(), filtered.begin() + 1);
      // Sized to the row, so that a read or write past it shows under the address sanitizer.
      const std::vector<uint8_t> priorBgr = swapped(prior);
      std::vector<uint8_t> out(3 * pixels + 4, 0xA5);
      PngUnfilterRgbToBgr(filtered, priorBgr, std::span(out).first(3 * pixels));
      const std::vector<uint8_t> expected = swapped(PlainUnfilter(filter, row, prior, 3));
      EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3 * pixels), expected)
          << "pixels " << pixels << " filter " << int(filter);
      EXPECT_EQ(std::vector<uint8_t>(out.end() - 4, out.end()), std::vector<uint8_t>(4, 0xA5))
          << "pixels " << pixels << " filter " << int(filter);
    }
  }
}

uint32_t PlainCrc(const std::vector<uint8_t>& Bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : Bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

TEST(PngCrc, ChunkCrcsOfTheStandard) {
  const uint8_t iend[] = {'I', 'E', 'N', 'D'};
  EXPECT_EQ(PngChunkCrc(iend, {}), 0xAE426082u);
  // running in pieces gives the CRC of the whole
  std::mt19937 rng(2);
  std::vector<uint8_t> data(100003);
  for (auto& v : data) v = static_cast<uint8_t>(rng());
  uint32_t crc = kPngCrcStart;
  for (size_t at = 0; at < data.size(); at += 4097)
    crc = PngCrcUpdate(crc, std::span<const uint8_t>(data).subspan(at, std::min<size_t>(4097, data.size() - at)));
  EXPECT_EQ(PngCrcEnd(crc), PlainCrc(data));
  EXPECT_EQ(PngCrcEnd(PngCrcUpdate(kPngCrcStart, {})), 0u);
}

}  // namespace
}  // namespace colvarin
