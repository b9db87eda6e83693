// Pictures for comparing our decoders with independent tools: a synthetic
// photo-like PPM, and pixel comparison of a bitmap with a decoded PNM.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "support/TestSupport.h"

namespace colvarin::test {

// Gradients, a few sharp edges and noise, so every coder path gets work.
inline std::vector<uint8_t> PhotoLikeRgb(int Width, int Height, uint32_t Seed = 1) {
  std::vector<uint8_t> rgb(static_cast<size_t>(Width) * Height * 3);
  uint32_t state = Seed;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      state = state * 1664525u + 1013904223u;
      const int noise = static_cast<int>((state >> 24) % 32) - 16;
      const bool edge = ((x / 9) + (y / 7)) % 5 == 0;
      const int r = x * 255 / (Width > 1 ? Width - 1 : 1) + noise;
      const int g = y * 255 / (Height > 1 ? Height - 1 : 1) - noise;
      const int b = edge ? 240 : (x + y) * 127 / (Width + Height) + noise;
      uint8_t* p = &rgb[(static_cast<size_t>(y) * Width + x) * 3];
      p[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
    }
  return rgb;
}

inline void WritePpm(const std::string& FileName, int Width, int Height, const std::vector<uint8_t>& Rgb) {
  const std::string header = "P6\n" + std::to_string(Width) + " " + std::to_string(Height) + "\n255\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), Rgb.begin(), Rgb.end());
  WriteBytes(FileName, bytes);
}

// Every pixel of Bitmap (read through Pixel, so any format) equals the PNM's, up to Tolerance per channel.
inline void ExpectSamePixels(const TBitmap& Bitmap, const RgbImage& Expected, int Tolerance = 0,
                             const std::string& What = "") {
  ASSERT_EQ(Bitmap.Width(), Expected.Width) << What;
  ASSERT_EQ(Bitmap.Height(), Expected.Height) << What;
  int wrong = 0;
  for (int y = 0; y < Expected.Height && wrong < 5; ++y)
    for (int x = 0; x < Expected.Width && wrong < 5; ++x) {
      const TColor c = Bitmap.Pixel(x, y);
      const uint8_t* e = &Expected.Rgb[(static_cast<size_t>(y) * Expected.Width + x) * 3];
      if (std::abs(GetRValue(c) - e[0]) > Tolerance || std::abs(GetGValue(c) - e[1]) > Tolerance ||
          std::abs(GetBValue(c) - e[2]) > Tolerance) {
        ADD_FAILURE() << What << " pixel " << x << "," << y << ": got " << int{GetRValue(c)} << " "
                      << int{GetGValue(c)} << " " << int{GetBValue(c)} << ", expected " << int{e[0]} << " "
                      << int{e[1]} << " " << int{e[2]};
        ++wrong;
      }
    }
}

}  // namespace colvarin::test
