// Photoshop pictures (psd, pdd): the merged picture that follows the layers, in any of
// the bitmap, grey, indexed, RGB, CMYK, duotone and Lab colour modes, raw or PackBits.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

inline constexpr const char* SPSDInvalid = "Not a valid psd file.";

class TPSDGraphic : public TBitmap {
public:
  std::string ClassName() const override { return "TPSDGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TPSDGraphic>(); }

  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;

  // An indexed picture's colour table: 256 red values, then 256 green, then 256 blue.
  const std::array<uint8_t, 768>& ColorTable() const { return ColorTable_; }

private:
  std::array<uint8_t, 768> ColorTable_{};
};

}  // namespace colvarin
