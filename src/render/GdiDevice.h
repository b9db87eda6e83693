// The device context a metafile plays into: the drawing state that records
// change (mapping, objects, colours, clipping, the current path) and the drawing
// operations both metafile formats share, in logical coordinates, carried out
// with QPainter on an image without antialiasing.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <span>
#include <vector>

#include "render/GdiObjects.h"

namespace colvarin {

enum : int { kMapText = 1, kMapLoMetric, kMapHiMetric, kMapLoEnglish, kMapHiEnglish, kMapTwips, kMapIsotropic, kMapAnisotropic };
enum : uint32_t { kAlignUpdateCP = 1, kAlignRight = 2, kAlignCenter = 6, kAlignBottom = 8, kAlignBaseline = 24 };
enum : uint32_t { kTextOpaque = 2, kTextClipped = 4, kTextGlyphIndex = 0x10 };
enum : int { kRegionAnd = 1, kRegionOr, kRegionXor, kRegionDiff, kRegionCopy };

struct TDcState {
  int MapMode = kMapText;
  QPointF WindowOrg{0, 0}, WindowExt{1, 1}, ViewportOrg{0, 0}, ViewportExt{1, 1};
  QTransform World;
  TLogPen Pen;
  TLogBrush Brush;
  TLogFont Font;
  uint32_t TextColor = 0;
  uint32_t BkColor = 0xFFFFFF;
  bool BkOpaque = true;
  uint32_t TextAlign = 0;
  bool Winding = false;  // polygon fill mode: alternate unless set to winding
  int Rop2 = 13;         // copy pen
  bool ClockwiseArcs = false;
  QPointF Position;  // the current position, logical
  std::optional<QRegion> Clip;  // device pixels of the target image
};

class TGdiDevice {
public:
  // Device pixels of the metafile's own space map onto Target by Frame (its own
  // space is the reference device's pixels for EMF, the placeable box's units for
  // WMF). UnitsPerMm: that space's units per millimetre, for the metric mapping modes.
  TGdiDevice(QImage& Target, const QTransform& Frame, QPointF UnitsPerMm);
  ~TGdiDevice();
  TGdiDevice(const TGdiDevice&) = delete;
  TGdiDevice& operator=(const TGdiDevice&) = delete;

  TDcState& State() { return State_; }
  const QTransform& Frame() const { return Frame_; }

  // Mapping.
  void SetMapMode(int Mode);
  void SetWindowOrg(QPointF P) { State_.WindowOrg = P; }
  void SetViewportOrg(QPointF P) { State_.ViewportOrg = P; }
  void SetWindowExt(QPointF E);
  void SetViewportExt(QPointF E);
  void ScaleWindowExt(double XNum, double XDen, double YNum, double YDen);
  void ScaleViewportExt(double XNum, double XDen, double YNum, double YDen);
  // Logical to target pixels.
  QTransform Full() const;
  QPointF Map(QPointF Logical) const { return Full().map(Logical); }

  void SaveDC();
  // Relative (negative: -1 is the last saved) or absolute (positive) level.
  void RestoreDC(int Level);

  // Objects.
  void Select(const TGdiObject& Object);

  // Clipping: rectangles in logical units, regions in the metafile's device space.
  void IntersectClipRect(const TLogRect& R);
  void ExcludeClipRect(const TLogRect& R);
  void SelectClipRegion(const std::optional<QRegion>& DeviceRegion, int Mode);
  void OffsetClip(QPointF Logical);
  // A region given in the metafile's device space, in target pixels.
  QRegion DeviceRegion(std::span<const TLogRect> Rects) const;

  // Shapes (pen outline, brush inside, or into the path while one is open).
  void MoveTo(QPointF P);
  void LineTo(QPointF P);
  void Polyline(std::span<const QPointF> Points);
  void PolylineTo(std::span<const QPointF> Points);
  void PolyBezier(std::span<const QPointF> Points);
  void PolyBezierTo(std::span<const QPointF> Points);
  void Polygons(std::span<const std::vector<QPointF>> Polygons);
  void Polylines(std::span<const std::vector<QPointF>> Lines);
  void Rectangle(const TLogRect& Box);
  void RoundRect(const TLogRect& Box, QPointF Corner);
  void Ellipse(const TLogRect& Box);
  enum class TArcKind : uint8_t { Arc, ArcTo, Chord, Pie };
  void Arc(TArcKind Kind, const TLogRect& Box, QPointF Start, QPointF End);
  void AngleArc(QPointF Centre, double Radius, double StartDegrees, double SweepDegrees);
  void SetPixel(QPointF P, uint32_t Color);
  void FillRegion(const QRegion& Region, const TLogBrush& Brush);

  // Paths.
  void BeginPath();
  void EndPath() { InPath_ = false; }
  void AbortPath();
  void CloseFigure();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();
  void SelectClipPath(int Mode);

  // Text at a logical reference point; Dx: advances in logical units, or empty.
  void TextOut(QPointF Reference, const QString& Text, std::span<const double> Dx, uint32_t Options,
               const std::optional<TLogRect>& Box);

  // Bitmaps: Source's SourceRect (pixels, top-down) into the logical destination box,
  // combined by a ternary raster operation. A null image paints with the brush alone.
  void StretchBlt(const TLogRect& Dest, const QImage& Source, QRectF SourceRect, uint32_t Rop);

private:
  QPointF ExtentsOfFixedMode(int Mode) const;
  QTransform Page() const;
  double ScaleOfLength() const;
  QPen MakePen() const;
  QBrush MakeBrush(const TLogBrush& Brush) const;
  QFont MakeFont(double& Angle) const;
  QPoint Snap(QPointF Logical) const;
  QPainterPath SnappedPolygon(std::span<const QPointF> Points, bool Close) const;
  QRectF SnappedBox(const TLogRect& Box) const;
  // The pixels a logical rectangle covers, right and bottom edges excluded.
  QRect PixelBox(const TLogRect& R) const;
  void ApplyClip();
  // Adds to the open path, or draws with the pen (Stroke) and brush (Fill).
  void Draw(const QPainterPath& DevicePath, bool Fill, bool Stroke);
  void PaintPath(const QPainterPath& DevicePath, bool Fill, bool Stroke);
  // Sets the painter's pen, brush and mix from the raster operation; false when nothing shows.
  bool PreparePainter(QPen& Pen, QBrush& Brush);
  // An open polyline with the pen: one-pixel solid pens go pixel by pixel, the rest through Qt.
  void StrokeOpen(std::span<const QPointF> Points);

  QImage& Target_;
  QPainter Painter_;
  QTransform Frame_;
  QPointF UnitsPerMm_;
  TDcState State_;
  std::vector<TDcState> Saved_;
  QPainterPath Path_;  // device pixels
  bool InPath_ = false;
};

// Depth past which a metafile's saved states are taken for an attack, not a drawing.
inline constexpr size_t kMaxSavedStates = 1024;

// Rounds a target position to its pixel, holding far or undefined values in range.
QPoint RoundToPixel(QPointF P);

// COLORREF (0x00BBGGRR) to Qt.
inline QColor ColorRef(uint32_t C) { return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

}  // namespace colvarin
