// Portable bitmaps, grey maps and pixel maps (pbm, pgm, ppm), plain and raw.
#pragma once

#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

inline constexpr const char* SPPMInvalid = "Not a valid ppm file.";
inline constexpr const char* SPPMReadError = "PPM: Stream read error.";

class TPPMGraphic : public TBitmap {
public:
  std::string ClassName() const override { return "TPPMGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TPPMGraphic>(); }

  // P1 and P4 give a 1-bit picture (0 white, 1 black), P2 and P5 an 8-bit grey one, P3 and
  // P6 a 24-bit one; samples are scaled from the file's maximum value to 0..255.
  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
};

}  // namespace colvarin
