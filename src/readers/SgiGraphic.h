// SGI pictures (sgi, rgb, rgba, bw): one, three or four channels of 8 or 16 bits,
// verbatim or run-length, rows stored from the bottom.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

inline constexpr const char* SSGIInvalid = "Not a valid sgi, bw or rgb(a) image.";

class TSGIGraphic : public TBitmap {
public:
  std::string ClassName() const override { return "TSGIGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TSGIGraphic>(); }

  // Three channels give 24 bits, four 32 bits (the fourth as alpha), any other count
  // an 8-bit grey picture of the first channel. 16-bit samples keep their high byte.
  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;

  int64_t BasePosition() const { return BasePosition_; }

private:
  int64_t BasePosition_ = 0;
};

}  // namespace colvarin
