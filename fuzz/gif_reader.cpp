// Runs the GIF reader on arbitrary bytes, then saves what it read.
#include <cstddef>
#include <cstdint>

#include "GraphicFuzz.h"
#include "gif/GIFImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  TGIFImage picture;
  picture.OnFormatWarning = [](TObject*, int, const std::string&) {};
  picture.MaxLoadPixels = fuzz::kMaxDecodedPixels;
  TSpanStream stream({Data, Size});
  try {
    picture.LoadFromStream(stream);
  } catch (const Exception&) {
  }
  // Saving walks the model the reader built; big frames would only slow the run down.
  int64_t pixels = 0;
  for (int i = 0; i < picture.Images().Count(); ++i) pixels += picture.Images().SubImage(i)->PixelDataSize();
  if (picture.Images().Count() > 0 && pixels <= (1 << 20)) {
    TMemoryStream out;
    try {
      picture.SaveToStream(out);
    } catch (const Exception&) {
    }
  }
  return 0;
}
