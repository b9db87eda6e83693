// Drawing of PNG pictures with per-pixel alpha: blended into a copy of the target.
#include <algorithm>
#include <vector>

#include "platform/AlphaBlend.h"
#include "platform/Canvas.h"
#include "platform/IndexUnpack.h"
#include "readers/PngObject.h"

namespace colvarin {

// Draws the picture stretched to a rectangle by blending it over what the canvas already shows
// there. The target area is copied into a 32-bit work bitmap, each of its pixels is mixed with the
// nearest source pixel to the left and above, and the result goes back in one copy. An exception
// during blending therefore leaves the canvas unchanged.
void TPNGObject::DrawAlphaBlended(TCanvas& Canvas, const TRect& Rect) const {
  const TChunkIHDR& h = *Header();
  // Swapped edges are put in order, so Left 10 and Right 4 cover 4 to 10 and the picture is not
  // mirrored.
  TRect r{std::min(Rect.Left, Rect.Right), std::min(Rect.Top, Rect.Bottom), std::max(Rect.Left, Rect.Right),
          std::max(Rect.Top, Rect.Bottom)};
  const int width = r.Width();
  const int height = r.Height();
  if (width == 0 || height == 0) return;

  std::unique_ptr<TBitmap> work;
  try {
    work = std::make_unique<TBitmap>(width, height, pf32bit);
  } catch (const EOutOfMemory&) {
    throw EPNGOutMemory(EPNGOutMemoryText);
  }
  const TRect whole = Bounds(0, 0, width, height);
  work->Canvas().CopyRect(whole, Canvas, r);

  const int imageWidth = h.Width();
  const int imageHeight = h.Height();
  // The source column for each target column, worked out once for all rows: an image 2 wide drawn
  // 4 wide gives 0, 0, 1, 1.
  std::vector<int> sourceX(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x)
    sourceX[static_cast<size_t>(x)] = static_cast<int>(int64_t{x} * imageWidth / width);

  const TBitmap& image = h.Image();
  const uint8_t type = h.ColorType();
  // Palette pictures: colours and alphas of the entries the palette holds.
  const TPalette* palette = h.DisplayPalette();
  const TChunkPLTE* plte = Chunks_.ItemFromClass<TChunkPLTE>();
  const TChunktRNS* trns = Chunks_.ItemFromClass<TChunktRNS>();
  // An index must be covered by both the PLTE chunk and the display palette, so the smaller count
  // is the limit.
  const int entries = std::min(plte ? plte->Count() : 0, palette ? palette->Count() : 0);
  const int bits = image.BitCount();

  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(int64_t{y} * imageHeight / height);
    const uint8_t* src = image.ScanLine(sy);
    // One alpha byte per source pixel. The palette branch alone does without this plane and takes
    // its alpha from the tRNS values, or 255 when there is no such chunk.
    const uint8_t* alpha = h.AlphaPlane().empty() ? nullptr : h.AlphaPlane().data() + size_t(imageWidth) * sy;
    uint8_t* dst = work->ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const int sx = sourceX[static_cast<size_t>(x)];
      uint8_t* t = dst + 4 * x;
      if (type == COLOR_RGBALPHA || type == COLOR_RGB) {
        const uint8_t* p = src + 3 * sx;
        BlendPixel(t, p[0], p[1], p[2], alpha[sx]);
      } else if (type == COLOR_GRAYSCALEALPHA) {
        BlendPixel(t, src[sx], src[sx], src[sx], alpha[sx]);
      } else if (type == COLOR_GRAYSCALE) {
        // A keyed 16-bit grey: its rows index the grey ramp.
        const TPaletteEntry& e = (*image.GetPalette())[src[sx]];
        BlendPixel(t, e.peBlue, e.peGreen, e.peRed, alpha[sx]);
      } else {
        const int index = static_cast<int>(IndexAt(image.Row(sy), static_cast<size_t>(sx), bits));
        // Pixel data can name an entry the palette lacks; this stops it before the lookup.
        if (index >= entries) throw EPngError(EPngErrorText);
        const TPaletteEntry& e = (*palette)[index];
        BlendPixel(t, e.peBlue, e.peGreen, e.peRed, trns ? trns->Values()[static_cast<size_t>(index)] : 255);
      }
    }
  }
  Canvas.StretchBlt(r, *work, whole, cmSrcCopy);
}

}  // namespace colvarin
