/*
 * Validates the PNG header and sets up the storage the pixels are decoded into. Interpret reads
 * the fields, rejects unusable formats and sizes, adds up the memory needed and only then lets
 * PrepareImage allocate it. The bitmap holds grey, index or colour samples, while alpha and the
 * low bytes of 16-bit samples go to planes of their own. Pictures of up to 8 bits per bitmap pixel
 * start with a provisional palette, which SetDisplayPalette can replace later.
 */
#include "readers/PngHeader.h"

#include "platform/ByteOrder.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/StreamBudget.h"
#include "readers/PngErrors.h"
#include "readers/PngObject.h"

namespace colvarin {

// Samples per pixel; 0 marks an unknown colour type, which PngFormatAllowed turns away before
// Interpret uses the count.
int PngSamples(uint8_t ColorType) {
  switch (ColorType) {
    case COLOR_GRAYSCALE: case COLOR_PALETTE: return 1;
    case COLOR_RGB: return 3;
    case COLOR_GRAYSCALEALPHA: return 2;
    case COLOR_RGBALPHA: return 4;
    default: return 0;
  }
}

bool PngFormatAllowed(uint8_t ColorType, uint8_t BitDepth) {
  switch (ColorType) {
    case COLOR_GRAYSCALE:
      return BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8 || BitDepth == 16;
    case COLOR_PALETTE: return BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8;
    case COLOR_RGB: case COLOR_GRAYSCALEALPHA: case COLOR_RGBALPHA: return BitDepth == 8 || BitDepth == 16;
    default: return false;
  }
}

// Bits per pixel in the bitmap, not in the file. Two-bit samples are widened to 4 because
// FormatOfBits has no 2-bit format, and 16-bit samples keep 8 bits here. Alpha is not counted.
int PngBitmapBits(uint8_t ColorType, uint8_t BitDepth) {
  if (ColorType == COLOR_RGB || ColorType == COLOR_RGBALPHA) return 24;
  if (ColorType == COLOR_GRAYSCALEALPHA) return 8;
  switch (BitDepth) {
    case 1: return 1;
    case 2: case 4: return 4;
    default: return 8;
  }
}

namespace {

TPixelFormat FormatOfBits(int Bits) {
  switch (Bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    default: return pf24bit;
  }
}

// Deflate expands its input at most 1032 times.
constexpr TExpansion kInflate{1032, 1};

}  // namespace

void TChunkIHDR::Interpret(TStream& Stream) {
  if (Data_.size() < 13) throw EPngInvalidIHDR(EPngInvalidIHDRText);
  const std::span<const uint8_t> d = Data_;
  Width_ = LoadBE32(d, 0);
  Height_ = LoadBE32(d, 4);
  BitDepth_ = d[8];
  ColorType_ = d[9];
  CompressionMethod_ = d[10];
  FilterMethod_ = d[11];
  InterlaceMethod_ = d[12];
  if (Width_ > 65535 || Height_ > 65535) throw EPNGSizeExceeds(EPNGSizeExceedsText);
  if (CompressionMethod_ != 0) throw EPNGUnknownCompression(EPNGUnknownCompressionText);
  if (InterlaceMethod_ > 1) throw EPNGUnknownInterlace(EPNGUnknownInterlaceText);
  // Formats the PNG standard forbids have no row conversion, and an empty image has nothing to draw.
  if (!PngFormatAllowed(ColorType_, BitDepth_) || Width_ == 0 || Height_ == 0)
    throw EPngInvalidIHDR(EPngInvalidIHDRText);
  Owner().SetInterlaceMethod(InterlaceMethod_);

  // Every complete image inflates to at least its packed rows; a file too short to hold
  // them even at deflate's best ratio is cut short, and is refused before anything is allocated.
  const int64_t rowBytes = CheckedRowBytes(Width_, int64_t{BitDepth_} * PngSamples(ColorType_));
  // A 100 by 100 picture in 8-bit RGB has 30000 bytes of rows, so about 30 bytes must still be in
  // the stream.
  if (!CanYield(Stream, rowBytes * Height_, kInflate)) throw EPngUnexpectedEnd(EPngUnexpectedEndText);
  const int bits = PngBitmapBits(ColorType_, BitDepth_);
  const int64_t imageBytes = AlignedBytes(Width_, bits, 32) * Height_;
  // The sum mirrors what PrepareImage allocates, so a change there belongs here too. For 1000 by
  // 1000 pixels of 16-bit RGBA it is 3000000 for the image, 1000000 for alpha and 3000000 for the
  // low bytes.
  int64_t total = imageBytes;
  if (ColorType_ == COLOR_GRAYSCALEALPHA || ColorType_ == COLOR_RGBALPHA) total += int64_t{Width_} * Height_;
  if (BitDepth_ == 16) total += imageBytes;
  if (total > kMaxBitmapBytes) throw EOutOfMemory(SOutOfMemory);
  PrepareImage();
}

// Works from the header fields alone, so they must have passed the checks in Interpret. The old
// buffers are released first, so that old and new are not held together.
void TChunkIHDR::PrepareImage() {
  Image_.reset();
  AlphaPlane_.clear();
  LowBytePlane_.clear();
  DisplayPalette_.reset();
  const int bits = PngBitmapBits(ColorType_, BitDepth_);
  Image_ = std::make_unique<TBitmap>(TBitmap::ZeroFilled(Width(), Height(), FormatOfBits(bits)));
  if (ColorType_ == COLOR_GRAYSCALEALPHA || ColorType_ == COLOR_RGBALPHA)
    AlphaPlane_.assign(static_cast<size_t>(Width_) * Height_, 0);
  if (BitDepth_ == 16) LowBytePlane_.assign(Image_->Bits().size(), 0);
  HasPalette_ = bits <= 8;
  if (HasPalette_) {
    TPalette placeholder;
    if (ColorType_ == COLOR_PALETTE) {
      placeholder = HalftonePalette256();
      // Sized by bitmap bits, so a 2-bit picture gets 16 entries.
      placeholder.Resize(1 << bits);
    } else {
      placeholder = GreyRamp();
    }
    Image_->SetPalette(&placeholder);
    DisplayPalette_ = std::make_unique<TPalette>(std::move(placeholder));
  }
}

TPalette TChunkIHDR::GreyRamp() const {
  const int entries = 1 << PngBitmapBits(ColorType_, BitDepth_);
  const auto& lut = Owner().GammaLUT();
  std::vector<TPaletteEntry> ramp(static_cast<size_t>(entries));
  for (int n = 0; n < entries; ++n) {
    // Spreads the entries evenly over 0 to 255, rounded to nearest by adding half the divisor.
    // With 16 entries, n = 1 gives (255 + 7) / 15 = 17 and n = 15 gives 255, before gamma.
    const uint8_t grey = lut[static_cast<size_t>((n * 255 + (entries - 1) / 2) / (entries - 1))];
    ramp[static_cast<size_t>(n)] = {grey, grey, grey, 0};
  }
  return TPalette(std::move(ramp));
}

void TChunkIHDR::SetDisplayPalette(const TPalette& Palette) {
  // True-colour pictures have no colour table, so a palette offered to them is ignored.
  if (!HasPalette_ || !Image_) return;
  // The bitmap's table starts from its present entries and keeps its full size, so a short palette
  // replaces only the front. DisplayPalette_ keeps just the given entries, and their count is what
  // DrawAlphaBlended checks indexes against.
  TPalette table = Image_->GetPalette() ? *Image_->GetPalette() : TPalette{};
  table.Resize(1 << PngBitmapBits(ColorType_, BitDepth_));
  table.SetPaletteEntries(0, Palette.Entries());
  Image_->SetPalette(&table);
  DisplayPalette_ = std::make_unique<TPalette>(Palette);
}

}  // namespace colvarin
