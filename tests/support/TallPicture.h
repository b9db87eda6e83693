// A tiny run-length BMP that declares a picture taller than a GIF can be: the
// few bytes of data paint the bottom row, the end-of-bitmap code leaves the rest.
#pragma once

#include <cstdint>
#include <vector>

namespace colvarin::test {

inline std::vector<uint8_t> TallRunLengthBmp(uint32_t Width = 12, uint32_t Height = 70000) {
  auto le32 = [](std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  std::vector<uint8_t> b = {'B', 'M'};
  le32(b, 14 + 40 + 8 + 4);  // file size
  le32(b, 0);                // reserved
  le32(b, 14 + 40 + 8);      // offset of the pixel data
  le32(b, 40);               // information header size
  le32(b, Width);
  le32(b, Height);           // positive: bottom-up
  b.insert(b.end(), {1, 0, 8, 0});  // one plane, 8 bits per pixel
  le32(b, 1);                // BI_RLE8
  le32(b, 4);                // size of the pixel data
  le32(b, 2835);
  le32(b, 2835);
  le32(b, 2);                // colours used
  le32(b, 0);
  b.insert(b.end(), {0, 0, 0, 0, 0, 0, 255, 0});  // black, red (blue, green, red, 0)
  b.insert(b.end(), {static_cast<uint8_t>(Width), 1,  // Width pixels of colour 1
                     0, 1});                           // end of bitmap
  return b;
}

}  // namespace colvarin::test
