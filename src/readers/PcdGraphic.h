// Photo CD pictures: one of the three stored resolutions of a disc image, turned upright.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

inline constexpr const char* SPCDWrongFormat = "PCD: wrong image format.";
inline constexpr const char* SPCDSizeNotSupported = "PCD: image size currently not supported";

class TPCDGraphic : public TBitmap {
public:
  std::string ClassName() const override { return "TPCDGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TPCDGraphic>(); }

  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  // Photo CD is read only: nothing is written.
  void SaveToStream(TStream&) override {}

  int64_t BasePosition() const { return BasePosition_; }
  // 0: 192 x 128, 1: 384 x 256, 2: 768 x 512 (the base image).
  int Resolution() const { return Resolution_; }
  void SetResolution(int Value) { Resolution_ = Value; }

private:
  int64_t BasePosition_ = 0;
  int Resolution_ = 2;
};

}  // namespace colvarin
