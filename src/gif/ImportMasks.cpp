#include "gif/ImportMasks.h"

#include <algorithm>
#include <array>

#include "gif/DIB.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFSubImage.h"
#include "platform/Canvas.h"
#include "platform/Icon.h"
#include "platform/Metafile.h"

namespace colvarin {

void TGIFSubImage::ApplyMask(const TBitmap& Mask) {
  TGIFColorMap& map = LocalMap();
  map.SortByUsage();
  if (map.Count() == 0 || map.Count() >= 256) return;  // no room for a transparent colour
  const int index = map.Add(clBlack);

  const int width = std::min(Width(), Mask.Width());
  const int height = std::min(Height(), Mask.Height());
  bool any = false;
  auto mark = [&](int Y, auto&& Marked) {
    uint8_t* p = PixelData_.data() + static_cast<size_t>(Y) * static_cast<size_t>(Width());
    for (int x = 0; x < width; ++x)
      if (Marked(x)) {
        p[x] = static_cast<uint8_t>(index);
        any = true;
      }
  };
  TBitmap work;
  work.Assign(&Mask);
  if (IsIndexedFormat(work.PixelFormat())) {
    // Indexed masks keep their indexes when widened to 8 bits; each entry is
    // judged by its colour, so a mask whose table starts with white still works.
    TDIBReader reader(work, pf8bit);
    std::array<bool, 256> marks{};
    const TPalette* table = work.GetPalette();
    for (int i = 0; i < 256; ++i)
      marks[static_cast<size_t>(i)] = table != nullptr && i < table->Count() ? table->ColorOf(i) != clBlack : i != 0;
    for (int y = 0; y < height; ++y) {
      const uint8_t* m = reader.ScanLine(y);
      mark(y, [&](int X) { return marks[m[X]]; });
    }
  } else {
    // Read as true colour: a reduction to 8 bits would fold near-black colours onto black.
    TDIBReader reader(work, pf24bit);
    for (int y = 0; y < height; ++y) {
      const uint8_t* m = reader.ScanLine(y);
      mark(y, [&](int X) { return (m[3 * X] | m[3 * X + 1] | m[3 * X + 2]) != 0; });
    }
  }
  if (!any) {
    map.Delete(index);
    return;
  }
  auto control = std::make_unique<TGIFGraphicControlExtension>(this);
  TGIFGraphicControlExtension* gce = control.get();
  Extensions().Add(std::move(control));
  gce->SetTransparent(true);
  gce->SetTransparentIndex(index);
}

void TGIFSubImage::ApplyMaskHandle(const TBitmap* Mask) {
  if (Mask != nullptr) ApplyMask(*Mask);
}

void RenderGraphicOnBitmap(TBitmap& Bitmap, const TGraphic& Graphic) {
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(Graphic.Width(), Graphic.Height());
  // Drawing does not change the graphic.
  Bitmap.Canvas().Draw(0, 0, const_cast<TGraphic&>(Graphic));
}

void RenderMetafileOn(TBitmap& Bitmap, const TMetafile& Metafile, TColor Color) {
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(Metafile.Width(), Metafile.Height());
  TCanvas& canvas = Bitmap.Canvas();
  canvas.Brush.Color = Color;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(TRect{0, 0, Bitmap.Width(), Bitmap.Height()});
  canvas.Draw(0, 0, const_cast<TMetafile&>(Metafile));
}

void ApplyIconMask(TGIFSubImage& Frame, const TIcon& Icon) {
  TIconInfo info;
  if (GetIconInfo(Icon, info)) Frame.ApplyMaskHandle(info.Mask);
}

void ApplyMetafileMask(TGIFSubImage& Frame, const TMetafile& Metafile) {
  TBitmap onWhite, onBlack;
  RenderMetafileOn(onWhite, Metafile, clWhite);
  RenderMetafileOn(onBlack, Metafile, clBlack);
  // What the metafile painted is the same on both and comes out black; the
  // untouched background comes out white.
  TCanvas& canvas = onWhite.Canvas();
  canvas.CopyMode = cmSrcInvert;
  const TRect all{0, 0, onWhite.Width(), onWhite.Height()};
  canvas.CopyRect(all, onBlack.Canvas(), all);
  canvas.CopyMode = cmSrcCopy;
  Frame.ApplyMask(onWhite);
}

}  // namespace colvarin
