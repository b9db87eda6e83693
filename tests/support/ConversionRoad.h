// The program's conversion without windows: the picture file read as the source
// bitmap, the three slider adjustments, the GIF of one frame, as saved bytes.
// Both the desktop program's "Enregistrer" and the converter must give these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adjust/ColorAdjuster.h"
#include "batch/GIFConversion.h"
#include "batch/SourcePicture.h"

namespace colvarin::test {

inline std::vector<uint8_t> ConvertedBytes(const std::string& FileName, int Brightness, int Contrast, int Saturation) {
  const std::unique_ptr<TBitmap> source = LoadSourceBitmap(FileName);
  TColorAdjuster adjuster;
  adjuster.SetPicBrightness(Brightness);
  adjuster.SetPicContrast(Contrast);
  adjuster.SetPicSaturation(Saturation);
  TBitmap adjusted;
  adjuster.ApplyEffects(*source, adjusted);
  TMemoryStream bytes;
  MakeGIF(adjusted)->SaveToStream(bytes);
  return bytes.Data();
}

}  // namespace colvarin::test
