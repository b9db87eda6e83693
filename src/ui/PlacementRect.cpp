/*
 * Shrinks an oversized picture first, then positions it, then zooms the resulting rectangle.
 * Stretch beats Center for the position, but Center still decides how the zoom is spread.
 */
#include "ui/PlacementRect.h"

#include <algorithm>

namespace colvarin {

TRect PlacementRect(int Width, int Height, int ClientWidth, int ClientHeight, const TPlacementSettings& Settings) {
  const int W = Width, H = Height, CW = ClientWidth, CH = ClientHeight;
  int w = W, h = H;
  if (Settings.Proportional && (W > CW || H > CH)) {
    // An empty picture has no ratio to divide by.
    if (W <= 0 || H <= 0) {
      w = CW;
      h = CH;
    } else {
      const double r = static_cast<double>(W) / H;
      if (H < W) {
        w = CW;
        h = static_cast<int>(CW / r);
        // Fitting the width can leave the height too large: 800 x 600 in 400 x 200 gives 400 x
        // 300, then 266 x 200.
        if (h > CH) {
          h = CH;
          w = static_cast<int>(CH * r);
        }
      } else {
        h = CH;
        w = static_cast<int>(CH * r);
        if (w > CW) {
          w = CW;
          h = static_cast<int>(CW / r);
        }
      }
      // A very long thin picture keeps a row or column of pixels instead of vanishing.
      w = std::max(w, 1);
      h = std::max(h, 1);
    }
  }
  TRect r{0, 0, w, h};
  if (Settings.Stretch) {
    r = {0, 0, CW, CH};
  } else if (Settings.Center) {
    const int dx = (CW - w) / 2, dy = (CH - h) / 2;
    r = {dx, dy, dx + w, dy + h};
  } else {
    r = {0, 0, W, H};
  }
  // Growth relative to the picture's own size, in 64 bits against overflow: 200 wide at 150
  // percent gives 100, or 50 per side when centred.
  const int zx = static_cast<int>(static_cast<int64_t>(W) * Settings.ZoomX / 100) - W;
  const int zy = static_cast<int>(static_cast<int64_t>(H) * Settings.ZoomY / 100) - H;
  if (Settings.Center) {
    r.Left -= zx / 2;
    r.Right += zx / 2;
    r.Top -= zy / 2;
    r.Bottom += zy / 2;
  } else {
    r.Right += zx;
    r.Bottom += zy;
  }
  return r;
}

}  // namespace colvarin
