// The system picture loader: for files without an extension, recognises the
// content and hands it to the class that reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Graphic.h"

namespace colvarin {

enum class TPictureKind : uint8_t { pkUnknown, pkBitmap, pkJPEG, pkGIF, pkIcon, pkMetafile };
using enum TPictureKind;

// What the first bytes of a file say it is.
TPictureKind SniffPicture(std::span<const uint8_t> Head);

class TOleGraphic : public TGraphic {
public:
  TOleGraphic();
  ~TOleGraphic() override;

  std::string ClassName() const override { return "TOleGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TOleGraphic>(); }

  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  int GetWidth() const override;
  int GetHeight() const override;
  bool GetEmpty() const override;
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  const TPalette* GetPalette() const override;
  bool GetTransparent() const override;

  // Recognises BMP, JPEG, GIF, ICO, WMF and EMF; anything else raises EInvalidGraphic.
  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;
  void Assign(const TPersistent* Source) override;

  // The picture that read the content; none before a load.
  TGraphic* Graphic() const { return Graphic_.get(); }

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  std::unique_ptr<TGraphic> Graphic_;
};

}  // namespace colvarin
