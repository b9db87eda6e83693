// The PCX picture class: 1, 8 and 24-bit PCX files decoded into a bitmap, and written back.
#pragma once

#include <memory>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Graphic.h"
#include "readers/PcxFile.h"

namespace colvarin {

// The registered clipboard format "PCX Image".
TClipboardFormat CF_PCX();

// Keeps a picture in two forms, the PCX file record and the decoded bitmap, and answers from
// either: size and pixel format come from the file record, emptiness from the bitmap. Loading, or
// assigning another PCX picture, sets both. The two objects exist from construction on, so the
// methods use them without a null test, while the palette stays null until one is decoded or
// assigned.
class TPCXImage : public TGraphic {
public:
  TPCXImage();
  std::string ClassName() const override { return "TPCXImage"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TPCXImage>(); }

  void Assign(const TPersistent* Source) override;
  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  bool GetEmpty() const override { return Bitmap_->Empty(); }
  int GetHeight() const override { return PCXFile_->Height(); }
  int GetWidth() const override { return PCXFile_->Width(); }
  void SetHeight(int Value) override;
  void SetWidth(int Value) override;
  void LoadFromFile(const std::string& FileName) override;
  void SaveToFile(const std::string& FileName) override;
  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;
  void LoadFromClipboardFormat(TClipboardFormat Format, const TClipboardData* Data,
                               const TPalette* Palette) override;
  void SaveToClipboardFormat(TClipboardFormat& Format, TClipboardData& Data,
                             TPaletteHandle& Palette) override;
  const TPalette* GetPalette() const override { return Palette_.get(); }

  TPixelFormat PixelFormat() const;
  TBitmap& Bitmap() { return *Bitmap_; }
  const TBitmap& Bitmap() const { return *Bitmap_; }
  TPCXFile& PCXFile() { return *PCXFile_; }
  const TPCXFile& PCXFile() const { return *PCXFile_; }

protected:
  // Accepts a bitmap or a picture container as the target and raises Exception for anything else.
  void AssignTo(TPersistent* Dest) const override;

private:
  // Expects PCXFile_ to be loaded already; replaces the bitmap and then reports the change.
  void Decode();
  void DecodePaletted();
  void DecodeTrueColor();
  void MakePalette(int Count);
  // Fills the header and Data from the bitmap.
  void Encode();
  void EncodePaletted(int BytesPerLine);
  void EncodeTrueColor();
  void StorePalette(int Count);

  std::unique_ptr<TBitmap> Bitmap_;
  std::unique_ptr<TPCXFile> PCXFile_;
  // One row of each colour plane, filled in turn while decoding 24-bit files and then merged into
  // a scan line.
  std::vector<uint8_t> RedRow_, GreenRow_, BlueRow_;
  std::unique_ptr<TPalette> Palette_;
};

}  // namespace colvarin
