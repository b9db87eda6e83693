// PCX pictures as the extra readers take them (pcc, scr): 1, 4, 8 and 24 bits, raw or
// run-length, with the palette from the header, the end of the file or the system.
#pragma once

#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

inline constexpr const char* SPCXNotPCX = "Not a PCX or SCR file.";
inline constexpr const char* SPCXWrongPixelFormat = "PCX: wrong pixel format";

class TPCXGraphic : public TBitmap {
public:
  std::string ClassName() const override { return "TPCXGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TPCXGraphic>(); }

  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  // Read only: nothing is written.
  void SaveToStream(TStream&) override {}
};

}  // namespace colvarin
