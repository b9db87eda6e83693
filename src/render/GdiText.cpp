// Text out: the font scaled by the mapping, placed by the alignment flags at the
// reference point, with the opaque box and background the records ask for.
#include <QFontMetricsF>

#include <cmath>
#include <numbers>

#include "render/GdiDevice.h"

namespace colvarin {

// The mapped unit vectors, less the mapped origin, keep only rotation and scale. Angle is in
// degrees for QPainter::rotate, which turns clockwise, while Escapement counts tenths of a degree
// anticlockwise and is therefore subtracted: 900 on an unrotated mapping gives -90.
QFont TGdiDevice::MakeFont(double& Angle) const {
  const TLogFont& f = State_.Font;
  const QTransform full = Full();
  const QPointF origin = full.map(QPointF(0, 0));
  const QPointF xAxis = full.map(QPointF(1, 0)) - origin;
  const QPointF yAxis = full.map(QPointF(0, 1)) - origin;
  const double yScale = std::hypot(yAxis.x(), yAxis.y());
  // Text stays upright when the mapping turns y upwards; it turns with a rotating one.
  Angle = std::atan2(xAxis.y(), xAxis.x()) * 180 / std::numbers::pi - f.Escapement / 10.0;

  QFont font(f.Face.isEmpty() ? QStringLiteral("sans-serif") : f.Face);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setWeight(static_cast<QFont::Weight>(std::clamp(f.Weight == 0 ? 400 : f.Weight, 100, 900)));
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.StrikeOut);
  // The sign of Height only picks cell or em, so its size is scaled here: -12 at a y scale of 2
  // gives 24 pixels. Zero or a non-finite product falls back to 16, which must come before the
  // clamp and rounding, as neither can mend a NaN.
  double pixels = std::abs(static_cast<double>(f.Height)) * yScale;
  if (f.Height == 0 || !std::isfinite(pixels)) pixels = 16;
  pixels = std::clamp(pixels, 1.0, 4096.0);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  if (f.Height > 0) {
    // A positive height is the whole cell (ascent and descent), not the em.
    const QFontMetricsF metrics(font);
    // The cell grows roughly in step with the pixel size: if 20 pixels give a cell of 25, then 20
    // * 20 / 25 = 16 pixels give one near 20.
    if (metrics.height() > 0)
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * pixels / metrics.height()))));
  }
  return font;
}

void TGdiDevice::TextOut(QPointF Reference, const QString& Text, std::span<const double> Dx, uint32_t Options,
                         const std::optional<TLogRect>& Box) {
  if (InPath_) return;
  const TDcState& s = State_;
  const bool updateCP = (s.TextAlign & kAlignUpdateCP) != 0;
  if (updateCP) Reference = s.Position;
  const QTransform full = Full();
  const double xScale = std::hypot(full.m11(), full.m12());

  if (Box && (Options & kTextOpaque)) {
    Painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    Painter_.fillRect(PixelBox(*Box), ColorRef(s.BkColor));
  }
  // Glyph numbers of the writer's font name no characters of ours: the box alone is drawn.
  if (Text.isEmpty() || (Options & kTextGlyphIndex)) return;

  double angle = 0;
  const QFont font = MakeFont(angle);
  const QFontMetricsF metrics(font);
  std::vector<double> advances;
  double width = 0;
  if (!Dx.empty()) {
    advances.reserve(static_cast<size_t>(Text.size()));
    for (qsizetype i = 0; i < Text.size(); ++i) {
      // Dx is in logical units and needs scaling; the fallback for characters past its end is
      // measured with the scaled font and is already in pixels.
      const double a = i < static_cast<qsizetype>(Dx.size()) ? Dx[static_cast<size_t>(i)] * xScale
                                                             : metrics.horizontalAdvance(Text.at(i));
      advances.push_back(a);
      width += a;
    }
  } else {
    width = metrics.horizontalAdvance(Text);
  }

  double x = 0;
  // The centre flag's bits include the right flag, so the whole mask is compared before the single
  // bit is tested; baseline and bottom below work likewise.
  if ((s.TextAlign & kAlignCenter) == kAlignCenter)
    x = -width / 2;
  else if (s.TextAlign & kAlignRight)
    x = -width;
  double baseline = metrics.ascent();
  if ((s.TextAlign & kAlignBaseline) == kAlignBaseline)
    baseline = 0;
  else if (s.TextAlign & kAlignBottom)
    baseline = -metrics.descent();

  Painter_.save();
  // The clip is set before translating and rotating because the box is in device pixels; the
  // restore below undoes all three.
  if (Box && (Options & kTextClipped))
    Painter_.setClipRect(PixelBox(*Box), s.Clip ? Qt::IntersectClip : Qt::ReplaceClip);
  Painter_.translate(RoundToPixel(full.map(Reference)));
  Painter_.rotate(angle);
  if (s.BkOpaque)
    Painter_.fillRect(QRectF(x, baseline - metrics.ascent(), width, metrics.ascent() + metrics.descent()),
                      ColorRef(s.BkColor));
  Painter_.setFont(font);
  Painter_.setPen(ColorRef(s.TextColor));
  if (advances.empty()) {
    Painter_.drawText(QPointF(x, baseline), Text);
  } else {
    double at = x;
    for (qsizetype i = 0; i < Text.size(); ++i) {
      Painter_.drawText(QPointF(at, baseline), QString(Text.at(i)));
      at += advances[static_cast<size_t>(i)];
    }
  }
  Painter_.restore();
  if (updateCP && xScale > 0) {
    // The width is in pixels, the position in logical units: 60 pixels at an x scale of 2 move it
    // by 30, leftwards for right-aligned text.
    const double sign = (s.TextAlign & kAlignRight) && (s.TextAlign & kAlignCenter) != kAlignCenter ? -1 : 1;
    State_.Position.setX(State_.Position.x() + sign * width / xScale);
  }
}

}  // namespace colvarin
