// Dr. Halo pictures (cut): 8-bit run-length rows whose colours live in a companion
// palette file (".pal" beside the picture); without one the picture is grey.
#pragma once

#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

class TCUTGraphic : public TBitmap {
public:
  std::string ClassName() const override { return "TCUTGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TCUTGraphic>(); }

  // Takes the palette from the file of the same name with the extension ".pal".
  void LoadFromFile(const std::string& FileName) override;
  // Uses the palette file PaletteFileName names, when there is one.
  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;

  const std::string& PaletteFileName() const { return PaletteFileName_; }
  void SetPaletteFileName(const std::string& Value) { PaletteFileName_ = Value; }

private:
  std::string PaletteFileName_;
};

}  // namespace colvarin
