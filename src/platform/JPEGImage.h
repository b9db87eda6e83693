// JPEG pictures: decoded through libjpeg into a 24-bit bitmap when loaded; the
// file's own bytes are kept and written back unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Graphic.h"

namespace colvarin {

class TBitmap;

// Decoding failures, with libjpeg's message.
class EJPEG : public EInvalidGraphic {
public:
  using EInvalidGraphic::EInvalidGraphic;
  std::string ClassName() const override { return "EJPEG"; }
};

class TJPEGImage : public TGraphic {
public:
  TJPEGImage();
  ~TJPEGImage() override;

  std::string ClassName() const override { return "TJPEGImage"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TJPEGImage>(); }

  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  int GetWidth() const override;
  int GetHeight() const override;
  bool GetEmpty() const override { return Data_.empty(); }
  // A JPEG keeps the size it was coded with: EInvalidGraphicOperation.
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;

  // Reads the rest of the stream as one JPEG file and decodes it; EJPEG when libjpeg refuses it.
  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;
  void Assign(const TPersistent* Source) override;

  // The decoded picture (pf24bit); empty before anything is loaded.
  const TBitmap& Bitmap() const { return *Bitmap_; }
  // Gives the decoded rows away (no copy) and empties the picture, file bytes included.
  TBitmap ReleaseBitmap();
  std::span<const uint8_t> Data() const { return Data_; }
  bool Grayscale() const { return Grayscale_; }
  bool ProgressiveEncoding() const { return Progressive_; }

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  std::vector<uint8_t> Data_;
  std::unique_ptr<TBitmap> Bitmap_;
  bool Grayscale_ = false;
  bool Progressive_ = false;
};

// The size of the picture the JPEG bytes code, from the markers up to the frame header.
TPictureDimensions ReadJpegDimensions(std::span<const uint8_t> Data);
// Decodes JPEG bytes into a pf24bit bitmap; Grayscale and Progressive tell what the file held.
void DecodeJpeg(std::span<const uint8_t> Data, TBitmap& Bitmap, bool* Grayscale = nullptr,
                bool* Progressive = nullptr);

}  // namespace colvarin
