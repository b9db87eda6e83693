#include "batch/SourcePicture.h"

#include "platform/Canvas.h"
#include "platform/Picture.h"

namespace colvarin {

std::unique_ptr<TBitmap> SourceBitmapOf(TGraphic& Picture) {
  auto bitmap = std::make_unique<TBitmap>();
  if (auto* source = dynamic_cast<TBitmap*>(&Picture)) {
    bitmap->Assign(source);
    bitmap->SetPixelFormat(pf24bit);
    return bitmap;
  }
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetWidth(Picture.Width());
  bitmap->SetHeight(Picture.Height());
  bitmap->Canvas().Draw(0, 0, Picture);
  return bitmap;
}

std::unique_ptr<TBitmap> LoadSourceBitmap(const std::string& FileName) {
  TPicture picture;
  picture.LoadFromFile(FileName);
  if (picture.Graphic() == nullptr) return std::make_unique<TBitmap>(0, 0, pf24bit);
  return SourceBitmapOf(*picture.Graphic());
}

}  // namespace colvarin
