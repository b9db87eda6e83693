#include "batch/SourcePicture.h"

#include "platform/Canvas.h"
#include "platform/JPEGImage.h"
#include "platform/Picture.h"
#include "platform/Stream.h"
#include "readers/PngObject.h"

namespace colvarin {

namespace {

// A bitmap whose pixels are what it shows: converting its format keeps the picture.
TBitmap* OpaqueBitmap(TGraphic& Picture) {
  auto* bitmap = dynamic_cast<TBitmap*>(&Picture);
  return bitmap && !bitmap->Transparent() ? bitmap : nullptr;
}

}  // namespace

std::unique_ptr<TBitmap> SourceBitmapOf(TGraphic& Picture) {
  auto bitmap = std::make_unique<TBitmap>();
  if (TBitmap* source = OpaqueBitmap(Picture)) {
    bitmap->Assign(source);
    bitmap->SetPixelFormat(pf24bit);
    return bitmap;
  }
  bitmap->SetPixelFormat(pf24bit);
  // A picture with nothing to draw (a GIF of a screen and no image) has no pixels to pay for.
  if (Picture.Empty()) return bitmap;
  bitmap->SetWidth(Picture.Width());
  bitmap->SetHeight(Picture.Height());
  bitmap->Canvas().Draw(0, 0, Picture);
  return bitmap;
}

std::unique_ptr<TBitmap> SourceBitmapOf(std::unique_ptr<TGraphic> Picture) {
  if (TBitmap* source = OpaqueBitmap(*Picture)) {
    // What Assign would copy, moved instead.
    auto bitmap = std::make_unique<TBitmap>();
    *bitmap = std::move(*source);
    bitmap->SetPaletteModified(bitmap->GetPalette() != nullptr);
    bitmap->SetPixelFormat(pf24bit);
    return bitmap;
  }
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(Picture.get())) {
    // Opaque 24-bit rows drawn unscaled on white are those rows.
    auto bitmap = std::make_unique<TBitmap>(0, 0, pf24bit);
    bitmap->TakeFrom(jpeg->ReleaseBitmap());
    return bitmap;
  }
  if (auto* png = dynamic_cast<TPNGObject*>(Picture.get()))
    if (std::optional<TBitmap> rows = png->ReleaseOpaqueBitmap()) {
      auto bitmap = std::make_unique<TBitmap>(0, 0, pf24bit);
      bitmap->TakeFrom(std::move(*rows));
      return bitmap;
    }
  return SourceBitmapOf(*Picture);
}

std::unique_ptr<TBitmap> LoadSourceBitmap(const std::string& FileName) {
  // A PNG is read for its pixels alone, so its compressed bytes and its picture are
  // never in memory together; the extension still picks the class, as TPicture does.
  if (const std::optional<TFileFormat> format = TPicture::FindFileFormat(FileExtension(FileName))) {
    std::unique_ptr<TGraphic> graphic = format->GraphicClass.Create();
    if (auto* png = dynamic_cast<TPNGObject*>(graphic.get())) {
      TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
      png->LoadPixelsFromStream(stream);
      return SourceBitmapOf(std::move(graphic));
    }
  }
  TPicture picture;
  picture.LoadFromFile(FileName);
  if (picture.Graphic() == nullptr) return std::make_unique<TBitmap>(0, 0, pf24bit);
  return SourceBitmapOf(picture.ReleaseGraphic());
}

}  // namespace colvarin
