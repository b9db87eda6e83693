// Small 24-bit pictures for the adjustment tests, built and read as red-green-blue triples.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "platform/Bitmap.h"

namespace colvarin::test {

// Channels are int, so a test can add 20 to 250 and limit the sum to 255 itself instead of having
// it wrap as a byte.
struct Rgb {
  int R = 0;
  int G = 0;
  int B = 0;
  bool operator==(const Rgb&) const = default;
};

// GoogleTest prints mismatching colours through this operator.
inline std::ostream& operator<<(std::ostream& Out, const Rgb& C) {
  return Out << "(" << C.R << ", " << C.G << ", " << C.B << ")";
}

inline Rgb Grey(int V) { return {V, V, V}; }

// Pixels listed row by row from the top.
inline std::unique_ptr<TBitmap> MakePicture(int Width, int Height, const std::vector<Rgb>& Pixels) {
  auto bitmap = std::make_unique<TBitmap>(Width, Height, pf24bit);
  for (int y = 0; y < Height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < Width; ++x) {
      // Throws std::out_of_range when fewer than Width * Height pixels are given; surplus ones are
      // ignored.
      const Rgb& c = Pixels.at(static_cast<size_t>(y) * Width + x);
      // Rows store blue, green, red, the reverse of Rgb. A channel outside 0 to 255 wraps: 256
      // becomes 0.
      row[3 * x] = static_cast<uint8_t>(c.B);
      row[3 * x + 1] = static_cast<uint8_t>(c.G);
      row[3 * x + 2] = static_cast<uint8_t>(c.R);
    }
  }
  return bitmap;
}

inline std::unique_ptr<TBitmap> MakeGreyPicture(int Width, int Height, const std::vector<int>& Values) {
  std::vector<Rgb> pixels;
  for (int v : Values) pixels.push_back(Grey(v));
  return MakePicture(Width, Height, pixels);
}

// Inverse of MakePicture for channels within a byte. It reads just the 3 * Width pixel bytes of a
// row, so padding at the row's end cannot upset a comparison.
inline std::vector<Rgb> Pixels(const TBitmap& Bitmap) {
  std::vector<Rgb> result;
  for (int y = 0; y < Bitmap.Height(); ++y) {
    const uint8_t* row = Bitmap.ScanLine(y);
    for (int x = 0; x < Bitmap.Width(); ++x) result.push_back({row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  }
  return result;
}

// Advances the caller's generator, so two calls in a row give different pictures while the same
// seed repeats the sequence.
inline std::unique_ptr<TBitmap> RandomPicture(int Width, int Height, std::mt19937& Random) {
  auto bitmap = std::make_unique<TBitmap>(Width, Height, pf24bit);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < Height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int i = 0; i < 3 * Width; ++i) row[i] = static_cast<uint8_t>(byte(Random));
  }
  return bitmap;
}

}  // namespace colvarin::test
