/*
 * Picks a reader from the end of a file name and runs it, without looking at the content to make
 * the choice. The picture read then goes through SourceBitmapOf, so callers get a 24-bit bitmap
 * whichever reader ran.
 */
#include "batch/PictureKind.h"

#include <cctype>

#include "batch/SourcePicture.h"
#include "gif/GIFImage.h"
#include "platform/JPEGImage.h"
#include "readers/PcxImage.h"
#include "readers/PngObject.h"
#include "readers/Targa.h"

namespace colvarin {

std::optional<TPictureKind> PictureKindOf(const std::string& Name) {
  // Guards the subtraction below, which would wrap round for a shorter name.
  if (Name.size() < 4) return std::nullopt;
  std::string ending = Name.substr(Name.size() - 4);
  for (char& c : ending) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static constexpr struct {
    const char* Ending;
    TPictureKind Kind;
  } kEndings[] = {{".BMP", pkBitmap}, {".JPG", pkJPEG}, {".GIF", pkGIF},
                  {".PNG", pkPNG},    {".PCX", pkPCX},  {".TGA", pkTarga}};
  for (const auto& entry : kEndings)
    if (ending == entry.Ending) return entry.Kind;
  return std::nullopt;
}

namespace {

template <class T>
std::unique_ptr<TBitmap> ReadWith(const std::string& FileName) {
  auto picture = std::make_unique<T>();
  picture->LoadFromFile(FileName);
  // Ownership is given up here to select the overload that can move the rows instead of copying
  // them.
  return SourceBitmapOf(std::unique_ptr<TGraphic>(std::move(picture)));
}

}  // namespace

std::unique_ptr<TBitmap> ReadPictureOfKind(const std::string& FileName, TPictureKind Kind) {
  switch (Kind) {
    case pkBitmap: return ReadWith<TBitmap>(FileName);
    case pkJPEG: return ReadWith<TJPEGImage>(FileName);
    case pkGIF: return ReadWith<TGIFImage>(FileName);
    case pkPNG: return ReadWith<TPNGObject>(FileName);
    case pkPCX: return ReadWith<TPCXImage>(FileName);
    case pkTarga: {
      // The colour bitmap itself: its alpha channel is not applied.
      TTarga targa;
      targa.LoadFromFile(FileName);
      return SourceBitmapOf(targa.Bitmap());
    }
  }
  // Reached only when Kind holds none of the enumerators: the result is an empty bitmap, not null.
  return std::make_unique<TBitmap>(0, 0, pf24bit);
}

}  // namespace colvarin
