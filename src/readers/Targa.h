// The batch window's Targa picture: decodes every Targa file into a 32-bit colour
// bitmap and a 32-bit grey bitmap of its alpha channel, and never raises on bad files.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Graphic.h"
#include "readers/TargaFormat.h"

namespace colvarin {

// SaveToStream picks its pixel size from this, except for run-length output. A load sets it only
// for pictures it can decode and for the grey types.
enum TTargaColorDepthType : uint8_t { cd8bit, cd16bit, cd24bit, cd32bit };
// The values do not match the type codes in the file: ttRLEColorMapedImage is 4 here but 9 in the
// header. LoadFromStream therefore translates them one by one.
enum TTargaType : uint8_t {
  ttNoImageData,
  ttColorMapedImage,
  ttTrueColorImage,
  ttBlackAndWhiteImage,
  ttRLEColorMapedImage,
  ttRLETrueColorImage,
  ttRLEBlackAndWhiteImage,
};

class TTarga : public TGraphic {
public:
  TTarga();
  std::string ClassName() const override { return "TTarga"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TTarga>(); }

  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;
  void SaveToFile(const std::string& FileName) override;
  // Width and height come from the last header read, not from the bitmap, so they can be above
  // zero while GetEmpty is true, as when the picture did not fit in memory.
  int GetWidth() const override { return Width_; }
  int GetHeight() const override { return Height_; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  bool GetEmpty() const override { return Bitmap_->Empty(); }
  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  void Assign(const TPersistent* Source) override;

  // A caller may change the bitmap, but another pixel format is turned back to 32 bits by its
  // change handler.
  TBitmap& Bitmap() { return *Bitmap_; }
  const TBitmap& Bitmap() const { return *Bitmap_; }
  TBitmap& AlphaBitmap() { return *AlphaBitmap_; }
  const TBitmap& AlphaBitmap() const { return *AlphaBitmap_; }

  TTargaColorDepthType ColorDepth() const { return ColorDepth_; }
  // Converts no pixels; the new depth takes effect at the next save.
  void SetColorDepth(TTargaColorDepthType Value) { ColorDepth_ = Value; }
  TTargaType TargaType() const { return TargaType_; }
  // For saving, only ttRLETrueColorImage makes a difference; the other types are written as plain
  // true colour.
  void SetTargaType(TTargaType Value) { TargaType_ = Value; }
  bool IncludeAlphaChannel() const { return IncludeAlphaChannel_; }
  void SetIncludeAlphaChannel(bool Value) { IncludeAlphaChannel_ = Value; }
  const std::string& ImageID() const { return ImageID_; }
  uint8_t ImageType() const { return Header_.ImageType; }
  uint8_t PixelDepth() const { return Header_.PixelDepth; }
  uint8_t AlphaBits() const { return AlphaBits_; }
  bool TopToBottom() const { return TopToBottom_; }
  bool RightToLeft() const { return RightToLeft_; }
  const TTargaHeader& Header() const { return Header_; }
  // Index must lie from 0 to kColorTableSize - 1, as the array access does not check it.
  const TTargaColor& ColorTable(int Index) const { return ColorTable_[static_cast<size_t>(Index)]; }

  static constexpr int kColorTableSize = 1000;

private:
  void ReadColorMap(TStream& Stream);
  void ConvertRow(const uint8_t* Source, size_t Bytes, int ScanLine);
  void KeepBitmapsAt32Bits();

  TTargaColorDepthType ColorDepth_ = cd24bit;
  std::array<TTargaColor, kColorTableSize> ColorTable_{};
  TTargaHeader Header_;
  std::string ImageID_;
  int Width_ = 0;
  int Height_ = 0;
  // The low four bits of the image descriptor, so 0 to 15.
  uint8_t AlphaBits_ = 0;
  bool TopToBottom_ = false;
  bool RightToLeft_ = false;
  bool IncludeAlphaChannel_ = false;
  TTargaType TargaType_ = ttNoImageData;
  std::unique_ptr<TBitmap> Bitmap_;
  std::unique_ptr<TBitmap> AlphaBitmap_;
  // True while KeepBitmapsAt32Bits runs.
  bool Converting_ = false;
};

}  // namespace colvarin
