// Wavefront RLA pictures (rla, rpf): run-length rows of red, green, blue and an optional
// matte, placed by the active window.
#pragma once

#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

inline constexpr const char* SRLANotRGB = "RLA: image must be RGB(A).";
inline constexpr const char* SRLAInvalidWindow = "RLA: invalid active window.";
inline constexpr const char* SRLALineTooLong = "RLA: scan line too long.";

class TRLAGraphic : public TBitmap {
public:
  std::string ClassName() const override { return "TRLAGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TRLAGraphic>(); }

  // 24 bits, or 32 with the matte as alpha.
  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
};

}  // namespace colvarin
