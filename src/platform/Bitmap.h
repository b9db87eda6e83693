// The platform bitmap: pixel rows of any format, a colour table for the indexed
// formats, transparency by colour, and load/save as a Windows bitmap file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Color.h"
#include "platform/Graphic.h"

namespace colvarin {

struct TSetPixelCache;

// pfDevice is the display's format: 32 bits per pixel here.
enum class TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
using enum TPixelFormat;

enum class TTransparentMode : uint8_t { tmAuto, tmFixed };
using enum TTransparentMode;

enum class TBitmapHandleType : uint8_t { bmDIB, bmDDB };
using enum TBitmapHandleType;

// The one source of bits per pixel for every format.
int BitsPerPixel(TPixelFormat Format);
bool IsIndexedFormat(TPixelFormat Format);
// Bytes of one row of Count pixels padded to Alignment bits.
int64_t AlignedBytes(int64_t Count, int BitsPerPixel, int Alignment);

// Largest pixel block a bitmap may hold; larger sizes raise EOutOfMemory.
constexpr int64_t kMaxBitmapBytes = int64_t{1} << 30;

class TBitmap : public TGraphic {
public:
  TBitmap();
  TBitmap(int Width, int Height, TPixelFormat Format);
  // A bitmap whose bytes are all zero (black, or index 0), for a reader that writes
  // every row itself: the white of a fresh bitmap would be one more pass over the pixels.
  static TBitmap ZeroFilled(int Width, int Height, TPixelFormat Format);
  // Moving takes the pixels, palette and transparency; events and the canvas stay behind.
  TBitmap(TBitmap&& Other) noexcept;
  TBitmap& operator=(TBitmap&& Other) noexcept;
  ~TBitmap() override;

  std::string ClassName() const override { return "TBitmap"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TBitmap>(); }

  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  int GetWidth() const override { return Width_; }
  int GetHeight() const override { return Height_; }
  bool GetEmpty() const override { return Width_ == 0 || Height_ == 0; }
  void SetWidth(int Value) override { SetSize(Value, Height_); }
  void SetHeight(int Value) override { SetSize(Width_, Value); }
  // Resizes keeping the overlapping pixels; new pixels are white.
  void SetSize(int Width, int Height);

  TPixelFormat PixelFormat() const { return PixelFormat_; }
  // Converts the pixels in place (no change when the format is already that).
  void SetPixelFormat(TPixelFormat Value);
  int BitCount() const { return BitsPerPixel(PixelFormat_); }
  int64_t RowBytes() const { return RowBytes_; }

  // Row Y counted from the top; EInvalidGraphicOperation "Indice ligne hors limites" outside the picture.
  uint8_t* ScanLine(int Y);
  const uint8_t* ScanLine(int Y) const;
  std::span<uint8_t> Row(int Y) { return {ScanLine(Y), static_cast<size_t>(RowBytes_)}; }
  std::span<const uint8_t> Row(int Y) const { return {ScanLine(Y), static_cast<size_t>(RowBytes_)}; }
  std::span<uint8_t> Bits() { return Bits_; }
  std::span<const uint8_t> Bits() const { return Bits_; }

  // The colour table of the indexed formats (1, 4 or 8 bits); none for the others.
  const TPalette* GetPalette() const override;
  // Replaces the colour table (indexed formats only; entries past 2^bits are dropped).
  void SetPalette(const TPalette* Value) override;
  // The colour table's size for the indexed formats.
  int ColorTableSize() const { return IsIndexedFormat(PixelFormat_) ? Palette_.Count() : 0; }

  // Colour of one pixel (RGB), and setting one: indexed formats take the nearest entry.
  TColor Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);

  TCanvas& Canvas();

  TTransparentMode TransparentMode() const { return TransparentMode_; }
  void SetTransparentMode(TTransparentMode Value);
  // tmAuto: the bottom-left pixel's colour; tmFixed: the colour set.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor Value);
  // A 1-bit mask (palette black, white): white where the pixel has the transparent colour.
  std::unique_ptr<TBitmap> CreateMask() const;
  // A 1-bit mask of the given colour (white where the pixel has it).
  std::unique_ptr<TBitmap> CreateMask(TColor Color) const;

  bool Monochrome() const;
  void SetMonochrome(bool Value);
  TBitmapHandleType HandleType() const { return HandleType_; }
  void SetHandleType(TBitmapHandleType Value) { HandleType_ = Value; }

  void Assign(const TPersistent* Source) override;
  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;
  void LoadFromClipboardFormat(TClipboardFormat Format, const TClipboardData* Data,
                               const TPalette* Palette) override;
  void SaveToClipboardFormat(TClipboardFormat& Format, TClipboardData& Data,
                             TPaletteHandle& Palette) override;
  // Empties the picture (0 x 0, same format).
  void FreeImage();

  // Takes over another bitmap's pixels, palette and format (no copy) and notifies.
  void TakeFrom(TBitmap&& Other);

private:
  void Reallocate(int Width, int Height, TPixelFormat Format, std::vector<uint8_t>&& KeepBits,
                  int64_t KeepRowBytes, int KeepWidth, int KeepHeight);
  void FillWhite(int FromX, int FromY);
  friend class TCanvas;
  friend void ConvertPixelFormat(const TBitmap& Source, TBitmap& Target, TPixelFormat Format);

  int Width_ = 0;
  int Height_ = 0;
  TPixelFormat PixelFormat_ = pfDevice;
  int64_t RowBytes_ = 0;
  std::vector<uint8_t> Bits_;
  TPalette Palette_;
  std::unique_ptr<TCanvas> Canvas_;
  TTransparentMode TransparentMode_ = tmAuto;
  TColor TransparentColor_ = clDefault;
  TBitmapHandleType HandleType_ = bmDIB;
  // SetPixel's nearest-colour lookup, kept while the colour table stays the same.
  std::unique_ptr<TSetPixelCache> SetPixelCache_;
};

// Converts a bitmap's pixels to another format (the work behind SetPixelFormat).
// To 8 bits from a format with more colours: the halftone palette; to 4 bits: the
// 16-colour palette; to 1 bit: black and white by brightness, so black stays index 0.
// Indexed pictures widened to more bits keep their colour table.
void ConvertPixelFormat(const TBitmap& Source, TBitmap& Target, TPixelFormat Format);

// Windows bitmap files: reading every common variant, writing the bitmap's own format.
void ReadBmp(TStream& Stream, TBitmap& Bitmap);
// The size ReadBmp would give, from the headers alone, with its errors.
TPictureDimensions ReadBmpDimensions(TStream& Stream);
// Reads a bitmap from an information header on (no file header), as inside icons and the clipboard.
// Height is the picture's height when the header's one covers more (icons store twice the height).
void ReadDib(TStream& Stream, int64_t DibSize, TBitmap& Bitmap, int HeightOverride = 0);
void WriteBmp(TStream& Stream, const TBitmap& Bitmap);

}  // namespace colvarin
