// The extra readers' GIF class: the first picture of a GIF file as an 8-bit bitmap.
// The GIF picture class registers the gif extension after it, so the program opens GIF
// files with that class; this one stays for code that asks for it by name.
#pragma once

#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

inline constexpr const char* SGIFNotValid = "Not a valid GIF file.";

class TGIFGraphic : public TBitmap {
public:
  std::string ClassName() const override { return "TGIFGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TGIFGraphic>(); }

  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
};

}  // namespace colvarin
