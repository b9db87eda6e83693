// The TIFF picture: the first image of a TIFF file, decoded into the bitmap itself.
#pragma once

#include <memory>
#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

class TTIFFGraphic : public TBitmap {
public:
  TTIFFGraphic() { SetPixelFormat(pf24bit); }
  std::string ClassName() const override { return "TTIFFGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TTIFFGraphic>(); }

  // Uncompressed, LZW and PackBits strips of grey, palette, RGB(A), CMYK, CIE L*a*b* and YCbCr
  // pictures, "II" or "MM". Errors are Exception("Invalid TIFF file."), Exception("TIFF: Unknown
  // compression scheme"), the LZW decoder's error, EReadError for a directory cut short and
  // EOutOfMemory past the bitmap cap.
  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  // TIFF is read only: nothing is written.
  void SaveToStream(TStream&) override {}
};

}  // namespace colvarin
