// Autodesk animator still pictures (pic, cel) of the old kind: 8-bit pixels after a palette.
#pragma once

#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

inline constexpr const char* SAutodeskOldStyleOnly =
    "Cannot load image. Only old style Autodesk images are supported.";

class TAutodeskGraphic : public TBitmap {
public:
  std::string ClassName() const override { return "TAutodeskGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TAutodeskGraphic>(); }

  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
};

}  // namespace colvarin
