// What a TIFF directory describes: the picture's size, how its samples are stored, and the
// bitmap format and row conversion that read it. Layouts the reader cannot decode are refused
// here, before anything is allocated.
#pragma once

#include <cstdint>

#include "platform/Bitmap.h"
#include "readers/TiffDirectory.h"

namespace colvarin {

inline constexpr const char* STIFFUnknownCompression = "TIFF: Unknown compression scheme";

enum class TTIFFConversion : uint8_t {
  tcCopy,   // 1, 4 or 8-bit indices or grey, one sample per pixel: the row as it is
  tcGrey,   // the first sample of each pixel, 8 or 16 bits, to 8 bits
  tcRGB,    // RGB to BGR
  tcRGBA,   // RGB and an extra sample (or a fourth sample) to BGRA
  tcCMYK,   // CMYK to BGR
  tcLab,    // CIE L*a*b* to BGR
  tcYCbCr,  // YCbCr, possibly subsampled, to BGR
};

struct TTIFFLayout {
  int Width = 0;
  int Height = 0;
  int SamplesPerPixel = 1;
  int BitsPerSample = 1;
  int Photometric = 0;
  uint32_t Compression = 0;
  bool Predictor = false;  // horizontal differencing
  int SubH = 1, SubV = 1;  // YCbCr subsampling; a "unit" of rows is SubV rows
  TTIFFConversion Conversion = TTIFFConversion::tcCopy;
  TPixelFormat Format = pf24bit;
  int64_t UnitBytes = 0;  // bytes of one stored row, or of one row of YCbCr blocks

  // Raises Exception(STIFFInvalid) for a size of 0 or a layout the reader cannot decode,
  // Exception(STIFFUnknownCompression) for a compression other than none, LZW and PackBits,
  // and EOutOfMemory for a picture beyond the bitmap cap.
  static TTIFFLayout From(const TTIFFDirectory& Directory);
};

}  // namespace colvarin
