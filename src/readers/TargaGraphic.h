// The main window's Targa picture: a bitmap whose pixel format follows the file's pixel depth.
#pragma once

#include <functional>
#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

inline constexpr const char* STargaInvalidImage = "Targa: invalid image";
inline constexpr const char* STargaWriteFailed = "Targa: could not write image data";
inline constexpr const char* STargaConvertQuestion =
    "Targa image: 1 or 4 bit color depth not allowed. Convert to 256 colors?";

class TTargaGraphic : public TBitmap {
public:
  std::string ClassName() const override { return "TTargaGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TTargaGraphic>(); }

  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  // Writes the run-length form. 1 and 4-bit pictures are first converted to 8 bits when
  // ConfirmConversion (the question above) agrees; otherwise nothing is written.
  void SaveToStream(TStream& Stream) override;

  const std::string& ImageID() const { return ImageID_; }
  void SetImageID(const std::string& Value) { ImageID_ = Value; }
  std::function<bool(const std::string& Question)> ConfirmConversion;

private:
  std::string ImageID_;
};

}  // namespace colvarin
