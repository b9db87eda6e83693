// Drawing on a bitmap: fills, rectangles, copies with raster operations and
// drawing of any picture. Stretching drops or repeats rows and columns.
#pragma once

#include "platform/Color.h"
#include "platform/Types.h"

namespace colvarin {

class TBitmap;
class TGraphic;

enum class TBrushStyle : uint8_t { bsSolid, bsClear };
using enum TBrushStyle;

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
};

// Raster operations of CopyRect.
enum TCopyMode : uint32_t {
  cmSrcCopy = 0x00CC0020,
  cmSrcPaint = 0x00EE0086,   // OR
  cmSrcAnd = 0x008800C6,     // AND
  cmSrcInvert = 0x00660046,  // XOR
  cmNotSrcCopy = 0x00330008,
  cmBlackness = 0x00000042,
  cmWhiteness = 0x00FF0062,
};

class TCanvas : public TPersistent {
public:
  explicit TCanvas(TBitmap& Target) : Target_(&Target) {}
  std::string ClassName() const override { return "TCanvas"; }

  TBitmap& Target() const { return *Target_; }
  TBrush Brush;
  TPen Pen;
  TCopyMode CopyMode = cmSrcCopy;
  TNotifyEvent OnChange;

  TRect ClipRect() const;
  void FillRect(const TRect& Rect);
  // Outline with the pen, inside filled with the brush.
  void Rectangle(const TRect& Rect);
  void Rectangle(int X1, int Y1, int X2, int Y2) { Rectangle(TRect{X1, Y1, X2, Y2}); }
  TColor Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);

  void Draw(int X, int Y, TGraphic& Graphic);
  void StretchDraw(const TRect& Rect, TGraphic& Graphic);
  // Copies Source of another canvas into Dest with CopyMode, stretching when the sizes differ.
  void CopyRect(const TRect& Dest, const TCanvas& Canvas, const TRect& Source);

  // The work behind drawing bitmaps: Source's SourceRect stretched into Dest.
  // With a mask (1 bit, same size as Source), set bits keep the destination.
  void StretchBlt(const TRect& Dest, const TBitmap& Source, const TRect& SourceRect, TCopyMode Mode,
                  const TBitmap* Mask = nullptr);
  // Draws Source stretched into Dest, leaving the destination where the colour is Transparent.
  void StretchBltTransparent(const TRect& Dest, const TBitmap& Source, TColor TransparentColor);

  void Changed();

private:
  TBitmap* Target_;
};

}  // namespace colvarin
