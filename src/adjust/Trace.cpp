/*
 * Draws black outlines where neighbouring pixels fall into different classes of a coarse colour
 * reduction. The first differing pair fixes a reference colour that lasts through all the passes
 * and decides which pixel of a later pair turns black. The result therefore depends on the order
 * of the scans.
 */
#include <vector>

#include "adjust/EffectRows.h"
#include "adjust/NeighbourhoodEffects.h"

namespace colvarin {

namespace {

// A fixed 256-colour reduction: 3 bits of red, 3 of green, 2 of blue.
uint8_t PaletteIndex(const uint8_t* Bgr) {
  // White gives 0xE0 | 0x1C | 0x03 = 0xFF. Colours that differ only in the dropped low bits share
  // an index and get no outline between them.
  return static_cast<uint8_t>((Bgr[2] & 0xE0) | ((Bgr[1] & 0xE0) >> 3) | (Bgr[0] >> 6));
}

class TTracer {
public:
  TTracer(TBitmap& Picture) : W_(Picture.Width()), Rows_(RowPointers(Picture)) {
    Index_.resize(static_cast<size_t>(W_) * Rows_.size());
    for (size_t y = 0; y < Rows_.size(); ++y)
      for (int x = 0; x < W_; ++x) Index_[y * W_ + x] = PaletteIndex(Rows_[y] + 3 * x);
  }

  // Pixel (X, Y) against its neighbour (NX, NY).
  void Compare(int X, int Y, int NX, int NY) {
    const uint8_t own = At(X, Y), other = At(NX, NY);
    if (own == other) return;
    if (!HaveReference_) {
      Black(X, Y);
      Reference_ = other;
      HaveReference_ = true;
    } else if (own != Reference_) {
      Black(X, Y);
    } else {
      Black(NX, NY);
    }
  }

private:
  uint8_t At(int X, int Y) const { return Index_[static_cast<size_t>(Y) * W_ + X]; }
  void Black(int X, int Y) {
    uint8_t* p = Rows_[Y] + 3 * X;
    p[0] = p[1] = p[2] = 0;
  }

  int W_;
  std::vector<uint8_t*> Rows_;
  std::vector<uint8_t> Index_;
  bool HaveReference_ = false;
  uint8_t Reference_ = 0;
};

}  // namespace

void TraceEffect(TBitmap& Picture, int Passes) {
  const int w = Picture.Width(), h = Picture.Height();
  if (Passes <= 0 || w <= 0 || h <= 0) return;
  // The indexes come from the picture before any outline is drawn.
  TTracer tracer(Picture);
  for (int pass = 0; pass < Passes; ++pass) {
    for (int y = 0; y <= h - 2; ++y)
      for (int x = 0; x <= w - 3; ++x) {
        tracer.Compare(x, y, x + 1, y);
        tracer.Compare(x, y, x, y + 1);
      }
    // The first pass scans forward only, and later ones add a scan back from the bottom-right
    // corner. The loop limits keep the neighbours inside the picture.
    if (pass == 0) continue;
    for (int y = h - 1; y >= 1; --y)
      for (int x = w - 1; x >= 2; --x) {
        tracer.Compare(x, y, x - 1, y);
        tracer.Compare(x, y, x, y - 1);
      }
  }
}

}  // namespace colvarin
