// The PNG header chunk: the image's size and format, and the decoded image it owns
// (an indexed or 24-bit bitmap, an alpha plane and the low bytes of 16-bit samples).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Palette.h"
#include "readers/PngChunks.h"

namespace colvarin {

enum TPngColorType : uint8_t {
  COLOR_GRAYSCALE = 0,
  COLOR_RGB = 2,
  COLOR_PALETTE = 3,
  COLOR_GRAYSCALEALPHA = 4,
  COLOR_RGBALPHA = 6,
};

// Samples per pixel of a colour type (0 for types the PNG standard does not define).
int PngSamples(uint8_t ColorType);
// Whether the PNG standard allows the bit depth for the colour type.
bool PngFormatAllowed(uint8_t ColorType, uint8_t BitDepth);
// Bits per pixel of the bitmap that holds a decoded image of that format.
int PngBitmapBits(uint8_t ColorType, uint8_t BitDepth);

class TChunkIHDR : public TChunk {
public:
  using TChunk::TChunk;
  std::string ClassName() const override { return "TChunkIHDR"; }

  int Width() const { return static_cast<int>(Width_); }
  int Height() const { return static_cast<int>(Height_); }
  uint8_t BitDepth() const { return BitDepth_; }
  uint8_t ColorType() const { return ColorType_; }
  uint8_t CompressionMethod() const { return CompressionMethod_; }
  uint8_t FilterMethod() const { return FilterMethod_; }
  uint8_t InterlaceMethod() const { return InterlaceMethod_; }

  // The decoded picture; row y is the image's row y.
  TBitmap& Image() { return *Image_; }
  const TBitmap& Image() const { return *Image_; }
  bool HasImage() const { return Image_ != nullptr; }
  int RowStride() const { return static_cast<int>(Image_->RowBytes()); }
  // Width x height alpha values, rows top-down (colour types 4 and 6).
  std::vector<uint8_t>& AlphaPlane() { return AlphaPlane_; }
  const std::vector<uint8_t>& AlphaPlane() const { return AlphaPlane_; }
  // The low bytes of 16-bit samples, laid out like the bitmap's rows.
  std::vector<uint8_t>& LowBytePlane() { return LowBytePlane_; }
  const std::vector<uint8_t>& LowBytePlane() const { return LowBytePlane_; }
  bool HasPalette() const { return HasPalette_; }
  const TPalette* DisplayPalette() const { return DisplayPalette_.get(); }
  // Copies up to 256 entries into the bitmap's colour table and keeps the palette.
  void SetDisplayPalette(const TPalette& Palette);

  // The grey ramp of greyscale images: 2^bits entries through the gamma table.
  TPalette GreyRamp() const;

protected:
  void Interpret(TStream& Stream) override;

private:
  void PrepareImage();

  uint32_t Width_ = 0;
  uint32_t Height_ = 0;
  uint8_t BitDepth_ = 0;
  uint8_t ColorType_ = 0;
  uint8_t CompressionMethod_ = 0;
  uint8_t FilterMethod_ = 0;
  uint8_t InterlaceMethod_ = 0;
  std::unique_ptr<TBitmap> Image_;
  std::vector<uint8_t> AlphaPlane_;
  std::vector<uint8_t> LowBytePlane_;
  std::unique_ptr<TPalette> DisplayPalette_;
  bool HasPalette_ = false;
};

}  // namespace colvarin
