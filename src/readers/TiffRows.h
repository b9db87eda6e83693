// Row conversions of the TIFF reader: interleaved file samples into the bitmap's scan line.
// Samples of 16 bits count by their most significant byte, the first of the pair in "MM" files.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace colvarin {

// How the samples of one row are laid out in the file.
struct TTIFFSamples {
  int Width = 0;
  int SamplesPerPixel = 1;  // colour samples and extra samples
  int BitsPerSample = 8;    // 8 or 16 for the conversions below
  bool BigEndian = false;
};

// Each conversion reads Width pixels of SamplesPerPixel samples from Row and writes Width
// pixels to Line; the caller sizes both.
void TIFFRowToGrey8(std::span<const uint8_t> Row, std::span<uint8_t> Line, const TTIFFSamples& S);
void TIFFRowRGBToBGR(std::span<const uint8_t> Row, std::span<uint8_t> Line, const TTIFFSamples& S);
// The first extra sample becomes the alpha byte.
void TIFFRowRGBAToBGRA(std::span<const uint8_t> Row, std::span<uint8_t> Line, const TTIFFSamples& S);
// Each colour channel is 255 - (X + K - X*K/255), rounded and clamped.
void TIFFRowCMYKToBGR(std::span<const uint8_t> Row, std::span<uint8_t> Line, const TTIFFSamples& S);
// 8-bit CIE L*a*b* (a* and b* signed) to RGB.
void TIFFRowLabToBGR(std::span<const uint8_t> Row, std::span<uint8_t> Line, const TTIFFSamples& S);

// Undoes horizontal differencing (predictor 2) in place: each sample adds the same sample of
// the pixel before it, modulo its size. Only 8- and 16-bit samples; the row holds Width pixels.
void TIFFUndoPredictor(std::span<uint8_t> Row, const TTIFFSamples& S);

// YCbCr to RGB by the TIFF standard's equations, through tables built once per picture.
class TTIFFYCbCr {
public:
  // Coefficients: luma red, green, blue; Reference: black and white of Y, Cb, Cr.
  TTIFFYCbCr(std::array<double, 3> Coefficients, std::array<double, 6> Reference);
  // One pixel, written blue, green, red.
  void ToBGR(int Y, int Cb, int Cr, uint8_t* Out) const {
    const int y = Luma_[static_cast<size_t>(Y)];
    Out[0] = Clamp(y + CbBlue_[static_cast<size_t>(Cb)]);
    Out[1] = Clamp(y + ((CbGreen_[static_cast<size_t>(Cb)] + CrGreen_[static_cast<size_t>(Cr)]) >> 16));
    Out[2] = Clamp(y + CrRed_[static_cast<size_t>(Cr)]);
  }

private:
  static uint8_t Clamp(int V) { return static_cast<uint8_t>(V < 0 ? 0 : V > 255 ? 255 : V); }
  std::array<int, 256> Luma_{}, CbBlue_{}, CrRed_{}, CbGreen_{}, CrGreen_{};
};

}  // namespace colvarin
