// The program's conversion without windows: the picture file read as the source
// bitmap, the three slider adjustments, the GIF of one frame, as saved bytes.
// Both the desktop program's "Enregistrer" and the converter must give these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/PictureConversion.h"
#include "platform/Stream.h"

namespace colvarin::test {

inline std::vector<uint8_t> ConvertedBytes(const std::string& FileName, int Brightness, int Contrast, int Saturation) {
  TFileConversion settings;
  settings.Brightness = Brightness;
  settings.Contrast = Contrast;
  settings.Saturation = Saturation;
  TMemoryStream bytes;
  ConvertPictureFile(FileName, settings)->SaveToStream(bytes);
  return bytes.Data();
}

}  // namespace colvarin::test
