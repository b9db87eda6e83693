// Runs the GIF reader on arbitrary bytes; then saves what it read, which walks the
// model the reader built.
#include <cstddef>
#include <cstdint>

#include "gif/GIFImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  TGIFImage picture;
  picture.OnFormatWarning = [](TObject*, int, const std::string&) {};
  TSpanStream stream({Data, Size});
  try {
    picture.LoadFromStream(stream);
  } catch (const Exception&) {
  }
  if (picture.Images().Count() > 0) {
    TMemoryStream out;
    try {
      picture.SaveToStream(out);
    } catch (const Exception&) {
    }
  }
  return 0;
}
