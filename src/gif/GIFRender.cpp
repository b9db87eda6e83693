// Frames as palette bitmaps: the plain copy of the pixels, the dithered one for
// palette displays, and the transparency mask built on the way.
#include <cstring>

#include "gif/ColorLookup.h"
#include "gif/DIB.h"
#include "gif/Dither.h"
#include "gif/FixedPalettes.h"
#include "gif/FrameMask.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"

namespace colvarin {

namespace {

// Progress goes through the frame's picture, so a frame without one is rendered silently. An
// exception thrown by the handler passes straight through to the caller, which is how a build gets
// cancelled.
void ReportRendering(TGIFSubImage& Frame, TProgressStage Stage, int Percent, bool Redraw = false) {
  if (TGIFImage* picture = Frame.Picture())
    picture->Progress(picture, Stage, static_cast<uint8_t>(Percent), Redraw, TRect{}, sRendering);
}

void ReportRow(TGIFSubImage& Frame, int Row) {
  // One report per 32 rows, beginning with row 0: in a frame 100 rows high, row 64 reports 64
  // percent.
  if (Row % 32 == 0)
    ReportRendering(Frame, TProgressStage::psRunning, MulDiv(Row, 100, Frame.Height()));
}

// An empty frame's bitmap: its size and palette, no pixels written.
std::unique_ptr<TBitmap> EmptyFrameBitmap(TGIFSubImage& Frame) {
  auto result = std::make_unique<TBitmap>();
  result->SetPixelFormat(pf8bit);
  result->SetSize(Frame.Width(), Frame.Height());
  result->SetPalette(Frame.GetPalette());
  return result;
}

}  // namespace

// The bitmap is built on first demand and then served from FrameBitmap_ until something resets it.
// The frame keeps ownership of the result. It is null for an empty frame, and also when a handler
// aborts before the build has finished.
TBitmap* TGIFSubImage::RenderBitmap() {
  if (FrameBitmap_) return FrameBitmap_.get();
  if (Empty()) return nullptr;
  try {
    ReportRendering(*this, TProgressStage::psStarting, 0);
    try {
      FrameBitmap_ = Picture_ && Picture_->ShouldDither() ? BuildDitheredBitmap() : BuildBitmap();
    } catch (...) {
      // The ending stage is reported on failure too, so a handler that saw the start also sees an
      // end. The rethrown EAbort stops at the outer catch, while other exceptions reach the
      // caller.
      ReportRendering(*this, TProgressStage::psEnding, 0, Picture_ && Picture_->PaletteModified());
      throw;
    }
    ReportRendering(*this, TProgressStage::psEnding, 100, Picture_ && Picture_->PaletteModified());
    if (Picture_ && Picture_->PaletteModified()) Picture_->Changed(Picture_);
  } catch (const EAbort&) {
    // A progress handler cancelled the build.
  }
  return FrameBitmap_.get();
}

std::unique_ptr<TBitmap> TGIFSubImage::BuildBitmap() {
  if (Empty()) return EmptyFrameBitmap(*this);
  auto result = std::make_unique<TBitmap>();
  const int width = Width(), height = Height();
  {
    TDIBWriter writer(*result, GetPalette(), height, width, pf8bit);
    // The mask is collected in the same pass as the pixels. Clearing the flag keeps MaskAvailable
    // from rendering again until FreeFrameBitmap sets it.
    const bool mask = MaskNeeded_ && Transparent();
    MaskNeeded_ = false;
    const uint8_t transparentIndex = mask ? ControlBlock()->TransparentIndex() : 0;
    TMaskBuilder maskBits(mask ? width : 0, mask ? height : 0);
    for (int y = 0; y < height; ++y) {
      ReportRow(*this, y);
      const uint8_t* src = PixelData_.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
      std::memcpy(writer.ScanLine(y), src, static_cast<size_t>(width));
      if (mask) {
        uint8_t* bits = maskBits.Row(y);
        for (int x = 0; x < width; ++x)
          if (src[x] == transparentIndex) {
            // One bit per pixel, the leftmost in the high bit: x = 10 sets 0x80 >> 2 = 0x20 in
            // byte 1.
            bits[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            maskBits.MarkSet();
          }
      }
    }
    // If no pixel uses the transparent index, no mask is stored and MaskAvailable answers false.
    if (mask && maskBits.AnySet()) FrameMask_ = maskBits.MakeBitmap();
    writer.Commit();
  }
  return result;
}

// Maps the frame to the web palette with error diffusion. The engine decides in which direction
// each row runs, so the loop follows CurrentX and Step instead of counting x itself, and the mask
// position has to move the same way.
std::unique_ptr<TBitmap> TGIFSubImage::BuildDitheredBitmap() {
  if (Empty()) return EmptyFrameBitmap(*this);
  auto result = std::make_unique<TBitmap>();
  const int width = Width(), height = Height();
  TNetscapeColorLookup lookup;
  TFloydSteinbergDitherer engine(width, lookup);
  // The web cube's own palette, whatever the frame's palette cache holds.
  const TPaletteHandle web = WebPalette216();
  TGIFColorMap& map = ActiveMap();
  // Colours of the indexes met so far; an index beyond the map warns once.
  std::array<TColor, 256> colors{};
  std::array<bool, 256> known{};
  auto colorOf = [&](uint8_t Index) {
    if (!known[Index]) {
      colors[Index] = map.ColorAt(Index);
      known[Index] = true;
    }
    return colors[Index];
  };

  TDIBWriter writer(*result, web.get(), height, width, pf8bit);
  const bool mask = MaskNeeded_ && Transparent();
  MaskNeeded_ = false;
  int transparentIndex = -1;
  uint8_t fill = 0;
  if (mask) {
    transparentIndex = ControlBlock()->TransparentIndex();
    const TColor c = colorOf(static_cast<uint8_t>(transparentIndex));
    fill = static_cast<uint8_t>((MulDiv(6, GetGValue(c), 51) + GetBValue(c) / 51 + MulDiv(36, GetRValue(c), 51) + 1) % 256);
  }
  TMaskBuilder maskBits(mask ? width : 0, mask ? height : 0);
  for (int y = 0; y < height; ++y) {
    ReportRow(*this, y);
    uint8_t* row = writer.ScanLine(y);
    const uint8_t* src = PixelData_.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    uint8_t* bits = nullptr;
    int byte = 0;
    uint8_t bit = 0x80;
    if (mask) {
      // Transparent pixels are not written by the loop below, so the row is filled first and they
      // keep this value.
      std::memset(row, fill, static_cast<size_t>(width));
      bits = maskBits.Row(y);
      if (engine.Step() == 1) {
        byte = 0;
        bit = 0x80;
      } else {
        // A leftward row starts at the bit of its last pixel: for width 10 that is byte 1 and 1 <<
        // 6 = 0x40, the same bit that x = 9 has when counted from the left.
        byte = (width + 7) / 8 - 1;
        bit = static_cast<uint8_t>(1 << ((-width) & 7));
      }
    }
    while (engine.CurrentX() >= 0 && engine.CurrentX() < width) {
      const int x = engine.CurrentX();
      const uint8_t index = src[x];
      if (mask && index == transparentIndex) {
        bits[byte] |= bit;
        maskBits.MarkSet();
        // A transparent pixel only moves the engine on; its colour is not dithered.
        engine.AdvanceX();
      } else {
        const TColor c = colorOf(index);
        uint8_t r, g, b;
        row[x] = engine.DitherPixel(GetRValue(c), GetGValue(c), GetBValue(c), r, g, b);
      }
      if (mask) {
        if (engine.Step() == 1) {
          bit >>= 1;
          if (bit == 0) {
            bit = 0x80;
            ++byte;
          }
        } else {
          // The cast drops the bit shifted out of 0x80, and the resulting 0 signals the step to
          // the previous byte.
          bit = static_cast<uint8_t>(bit << 1);
          if (bit == 0) {
            bit = 0x01;
            --byte;
          }
        }
      }
    }
    engine.EndRow();
  }
  if (mask && maskBits.AnySet()) FrameMask_ = maskBits.MakeBitmap();
  writer.Commit();
  return result;
}

bool TGIFSubImage::MaskAvailable() {
  if (MaskNeeded_ && Transparent()) {
    // RenderBitmap returns an existing bitmap at once and would build no mask, so the cached one
    // has to go first.
    FrameBitmap_.reset();
    RenderBitmap();
  }
  return FrameMask_ != nullptr;
}

void TGIFSubImage::AssignTo(TPersistent* Dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    // Rendering fills the frame's caches, hence the const_cast in this const method.
    bitmap->Assign(const_cast<TGIFSubImage*>(this)->RenderBitmap());
    return;
  }
  TGIFItem::AssignTo(Dest);
}

}  // namespace colvarin
