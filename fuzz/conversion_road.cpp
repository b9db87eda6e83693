// The converter's own road on arbitrary bytes: a picture read by the class of one of the
// program's extensions, made 24-bit, scaled, dithered into a GIF and written. The first
// byte picks the extension and the scale; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

#include "GraphicFuzz.h"
#include "batch/PictureConversion.h"
#include "core/PictureRegistration.h"
#include "gif/GIFImage.h"
#include "platform/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  if (Size < 1) return 0;
  RegisterPictureClasses();
  static constexpr const char* kExtensions[] = {"bmp", "gif", "png", "jpg", "pcx", "tga", "tif", "ico",
                                                "psd", "ppm", "sgi", "rla", "cut", "pic", "wmf", "pcc"};
  static constexpr int kScales[] = {100, 50, 33, 0};
  const std::optional<TFileFormat> format = TPicture::FindFileFormat(kExtensions[Data[0] % std::size(kExtensions)]);
  if (!format) return 0;
  const uint8_t* file = Data + 1;
  const size_t fileSize = Size - 1;
  std::unique_ptr<TGraphic> picture = format->GraphicClass.Create();
  if (auto* gif = dynamic_cast<TGIFImage*>(picture.get())) {
    gif->MaxLoadPixels = fuzz::kMaxDecodedPixels;
    gif->OnFormatWarning = [](TObject*, int, const std::string&) {};
  }
  if (!fuzz::SmallEnough(*picture, file, fileSize)) return 0;
  TSpanStream stream({file, fileSize});
  try {
    picture->LoadFromStream(stream);
    TFileConversion settings;
    settings.ScalePercent = kScales[(Data[0] >> 4) % std::size(kScales)];
    settings.Conversion.Threads = 1;
    std::unique_ptr<TGIFImage> gif = ConvertPicture(*picture, settings);
    TMemoryStream out;
    gif->SaveToStream(out);
  } catch (const Exception&) {
  }
  return 0;
}
