/*
 * Paints onto the bitmap a canvas points to. Fills and bitmap copies share one row loop, which
 * clips, decodes each row to three bytes per pixel, lets a callback change them and encodes the
 * row again, so the callbacks need not know the target's pixel format. Rectangles are built from
 * fills, and copies and transparent draws end in the same stretching routine, while graphics are
 * handed the canvas and draw themselves. Drawing that gets past its early exits fires the change
 * event.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Graphic.h"
#include "platform/PixelCodec.h"

namespace colvarin {

namespace {

// Works on one colour byte at a time, so callers run it once per channel. With cmSrcInvert, s =
// 0xF0 over d = 0x3C gives 0xCC. The default branch covers cmSrcCopy and values without a case.
inline uint8_t Combine(TCopyMode Mode, uint8_t s, uint8_t d) {
  switch (Mode) {
    case cmSrcPaint: return s | d;
    case cmSrcAnd: return s & d;
    case cmSrcInvert: return s ^ d;
    case cmNotSrcCopy: return static_cast<uint8_t>(~s);
    case cmBlackness: return 0;
    case cmWhiteness: return 255;
    default: return s;
  }
}

// Calls Paint(y, x0, count, bgr) for every clipped row of Rect with the row's
// current pixels, then writes the pixels back.
template <class Paint>
void EditRows(TBitmap& Target, const TRect& Rect, Paint paint) {
  const TRect r = IntersectRect(Rect, TRect{0, 0, Target.Width(), Target.Height()});
  if (r.IsEmpty()) return;
  const TPixelFormat format = Target.PixelFormat();
  static const TPalette none;
  const TPalette& palette = Target.GetPalette() ? *Target.GetPalette() : none;
  std::unique_ptr<TNearestColorCache> cache;
  // One cache serves all rows of the edit. Formats that aren't indexed have no palette to search,
  // so EncodeRow gets a null cache for them.
  if (IsIndexedFormat(format)) cache = std::make_unique<TNearestColorCache>(palette);
  std::vector<uint8_t> bgr(static_cast<size_t>(r.Width()) * 3);
  for (int y = r.Top; y < r.Bottom; ++y) {
    uint8_t* row = Target.ScanLine(y);
    DecodeRow(row, r.Left, r.Width(), format, palette, bgr.data());
    paint(y, r.Left, r.Width(), bgr.data());
    EncodeRow(bgr.data(), r.Left, r.Width(), format, cache.get(), row);
  }
}

}  // namespace

TRect TCanvas::ClipRect() const { return TRect{0, 0, Target_->Width(), Target_->Height()}; }

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

void TCanvas::FillRect(const TRect& Rect) {
  if (Brush.Style == bsClear) return;
  const TColor c = ColorToRGB(Brush.Color);
  const uint8_t b = GetBValue(c), g = GetGValue(c), r = GetRValue(c);
  EditRows(*Target_, Rect, [&](int, int, int count, uint8_t* bgr) {
    for (int i = 0; i < count; ++i) {
      bgr[3 * i] = b;
      bgr[3 * i + 1] = g;
      bgr[3 * i + 2] = r;
    }
  });
  Changed();
}

void TCanvas::Rectangle(const TRect& Rect) {
  // A pen width of zero or less still draws a one-pixel outline.
  const int pw = std::max(1, Pen.Width);
  if (Brush.Style != bsClear) {
    const TBrush saved = Brush;
    FillRect(TRect{Rect.Left + pw, Rect.Top + pw, Rect.Right - pw, Rect.Bottom - pw});
    Brush = saved;
  }
  const TBrush saved = Brush;
  // FillRect paints with Brush, so the pen colour is lent to it for the four edges. Forcing
  // bsSolid keeps the outline visible when the inside is clear. An OnChange handler called during
  // these fills sees the pen colour in Brush.
  Brush = {Pen.Color, bsSolid};
  FillRect({Rect.Left, Rect.Top, Rect.Right, Rect.Top + pw});
  FillRect({Rect.Left, Rect.Bottom - pw, Rect.Right, Rect.Bottom});
  FillRect({Rect.Left, Rect.Top, Rect.Left + pw, Rect.Bottom});
  FillRect({Rect.Right - pw, Rect.Top, Rect.Right, Rect.Bottom});
  Brush = saved;
}

TColor TCanvas::Pixel(int X, int Y) const { return Target_->Pixel(X, Y); }

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  Target_->SetPixel(X, Y, Color);
  Changed();
}

void TCanvas::Draw(int X, int Y, TGraphic& Graphic) {
  if (Graphic.Empty()) return;
  Graphic.Draw(*this, TRect{X, Y, X + Graphic.Width(), Y + Graphic.Height()});
  Changed();
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic& Graphic) {
  if (Graphic.Empty()) return;
  Graphic.Draw(*this, Rect);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, const TCanvas& Canvas, const TRect& Source) {
  // The test compares bitmaps, not canvases, since two canvases can share one target. Copying
  // within a bitmap reads from a snapshot; otherwise rows already written could be read again as
  // source.
  if (&Canvas.Target() == Target_) {
    TBitmap copy;
    copy.Assign(Target_);
    StretchBlt(Dest, copy, Source, CopyMode);
  } else {
    StretchBlt(Dest, Canvas.Target(), Source, CopyMode);
  }
  Changed();
}

void TCanvas::StretchBlt(const TRect& Dest, const TBitmap& Source, const TRect& SourceRect, TCopyMode Mode,
                         const TBitmap* Mask) {
  const int dw = Dest.Width(), dh = Dest.Height();
  const int sw = SourceRect.Width(), sh = SourceRect.Height();
  // Besides skipping empty work, this keeps dw and dh above zero for the divisions below.
  // Rectangles with negative sizes draw nothing rather than mirroring.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || Source.Empty()) return;
  const TPixelFormat sformat = Source.PixelFormat();
  static const TPalette none;
  const TPalette& spal = Source.GetPalette() ? *Source.GetPalette() : none;
  // Column map: destination column -> source column (dropped or repeated, no smoothing).
  const TRect clip = IntersectRect(Dest, ClipRect());
  if (clip.IsEmpty()) return;
  // Offsets are measured from Dest, not from the clipped edge, so clipping doesn't shift the
  // picture. Stretching 2 source columns over 4 gives 0, 0, 1, 1; shrinking 10 to 4 gives 0, 2, 5,
  // 7. The 64-bit product avoids overflow before the division.
  std::vector<int> columns(static_cast<size_t>(clip.Width()));
  for (int x = clip.Left; x < clip.Right; ++x)
    columns[static_cast<size_t>(x - clip.Left)] =
        SourceRect.Left + static_cast<int>(static_cast<int64_t>(x - Dest.Left) * sw / dw);
  std::vector<uint8_t> srow(static_cast<size_t>(Source.Width()) * 3);
  // Enlarging asks for the same source row several times in succession, so the last decoded row is
  // kept. No valid row matches -1, which forces the first decode.
  int decodedRow = -1;
  const bool useMask = Mask != nullptr && Mask->Width() >= Source.Width() && Mask->Height() >= Source.Height() &&
                       Mask->PixelFormat() == pf1bit;
  EditRows(*Target_, clip, [&](int y, int, int count, uint8_t* bgr) {
    const int sy = SourceRect.Top + static_cast<int>(static_cast<int64_t>(y - Dest.Top) * sh / dh);
    // SourceRect may reach outside the source; such rows, and such columns below, leave the
    // destination pixels as they were.
    if (sy < 0 || sy >= Source.Height()) return;
    if (sy != decodedRow) {
      DecodeRow(Source.ScanLine(sy), 0, Source.Width(), sformat, spal, srow.data());
      decodedRow = sy;
    }
    const uint8_t* mrow = useMask ? Mask->ScanLine(sy) : nullptr;
    for (int i = 0; i < count; ++i) {
      const int sx = columns[static_cast<size_t>(i)];
      if (sx < 0 || sx >= Source.Width()) continue;
      // The leftmost pixel is the highest bit: sx = 10 tests byte 1 with 0x20. The mask is indexed
      // by source position, so it stretches along with the picture.
      if (mrow && (mrow[sx >> 3] & (0x80 >> (sx & 7)))) continue;
      const uint8_t* s = &srow[3 * static_cast<size_t>(sx)];
      uint8_t* d = bgr + 3 * i;
      d[0] = Combine(Mode, s[0], d[0]);
      d[1] = Combine(Mode, s[1], d[1]);
      d[2] = Combine(Mode, s[2], d[2]);
    }
  });
  Changed();
}

void TCanvas::StretchBltTransparent(const TRect& Dest, const TBitmap& Source, TColor TransparentColor) {
  const std::unique_ptr<TBitmap> mask = Source.CreateMask(TransparentColor);
  StretchBlt(Dest, Source, TRect{0, 0, Source.Width(), Source.Height()}, cmSrcCopy, mask.get());
}

}  // namespace colvarin
