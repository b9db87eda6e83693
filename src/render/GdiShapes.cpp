// Lines, curves, closed shapes and paths. Shapes are built in target pixels at the
// rounded device positions, the way the metafile's own system rounds, so that
// rectangles and straight lines land on exact pixels.
#include <cmath>
#include <numbers>

#include "render/GdiDevice.h"

namespace colvarin {

namespace {

// The style word packs three fields: for a geometric pen 0x1201 means dashed (1), flat caps
// (0x200) and bevel joins (0x1000).
constexpr uint32_t kPenStyleMask = 0x0F;
constexpr uint32_t kPenEndCapMask = 0x0F00;
constexpr uint32_t kPenJoinMask = 0xF000;

QImage HatchPattern(uint32_t Hatch, QColor Ink, QColor Paper) {
  QImage pattern(8, 8, QImage::Format_ARGB32);
  pattern.fill(Paper);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool ink = false;
      switch (Hatch) {
        case 0: ink = y == 7; break;                       // horizontal
        case 1: ink = x == 7; break;                       // vertical
        case 2: ink = x == y; break;                       // falling diagonal
        case 3: ink = x == 7 - y; break;                   // rising diagonal
        case 4: ink = x == 7 || y == 7; break;             // cross
        default: ink = x == y || x == 7 - y; break;        // diagonal cross
      }
      if (ink) pattern.setPixelColor(x, y, Ink);
    }
  return pattern;
}

}  // namespace

// Builds the Qt pen for the selected logical pen under the present mapping. StrokeOpen() reads
// width 0 with a solid style as the sign to place the pixels itself.
QPen TGdiDevice::MakePen() const {
  const TLogPen& p = State_.Pen;
  const uint32_t style = p.Style & kPenStyleMask;
  if (style == kPenNull) return Qt::NoPen;
  const double width = p.Width * ScaleOfLength();
  QPen pen(ColorRef(p.Color));
  // Width 3 at scale 0.4 is 1.2 and becomes a hairline; at scale 0.5 it is 1.5 and rounds to 2.
  if (!(width >= 1.5)) {  // NaN from a degenerate mapping too
    // One device pixel whatever the mapping; the last pixel of a line stays unpainted.
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
  } else {
    pen.setWidthF(std::round(std::min(width, 65536.0)));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (p.Geometric) {
      switch (p.Style & kPenEndCapMask) {
        case 0x100: pen.setCapStyle(Qt::SquareCap); break;
        case 0x200: pen.setCapStyle(Qt::FlatCap); break;
        default: break;
      }
      switch (p.Style & kPenJoinMask) {
        case 0x1000: pen.setJoinStyle(Qt::BevelJoin); break;
        case 0x2000: pen.setJoinStyle(Qt::MiterJoin); break;
        default: break;
      }
    }
  }
  switch (style) {
    case kPenDash: pen.setStyle(Qt::DashLine); break;
    case kPenDot: pen.setStyle(Qt::DotLine); break;
    case kPenDashDot: pen.setStyle(Qt::DashDotLine); break;
    case kPenDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  return pen;
}

// A hatch takes its gaps from BkColor or leaves them clear, so the result depends on the
// background state at drawing time. A pattern brush without a picture falls back to its plain
// colour.
QBrush TGdiDevice::MakeBrush(const TLogBrush& B) const {
  switch (B.Style) {
    case kBrushNull: return Qt::NoBrush;
    case kBrushHatched:
      return QBrush(HatchPattern(B.Hatch, ColorRef(B.Color), State_.BkOpaque ? ColorRef(State_.BkColor) : Qt::transparent));
    case kBrushPattern:
    case kBrushDibPattern:
    case kBrushDibPatternPt:
      if (!B.Pattern.isNull()) return QBrush(B.Pattern);
      return QBrush(ColorRef(B.Color));
    default: return QBrush(ColorRef(B.Color));
  }
}

// False tells the caller to draw nothing. Colours are replaced just where a pen or brush is
// present, so that a missing outline or fill does not appear.
bool TGdiDevice::PreparePainter(QPen& Pen, QBrush& Brush) {
  if (Pen.style() == Qt::NoPen && Brush.style() == Qt::NoBrush) return false;
  Painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  switch (State_.Rop2) {
    case 11: return false;  // no operation
    case 1:                 // black
      if (Pen.style() != Qt::NoPen) Pen.setColor(Qt::black);
      if (Brush.style() != Qt::NoBrush) Brush = QBrush(Qt::black);
      break;
    case 16:  // white
      if (Pen.style() != Qt::NoPen) Pen.setColor(Qt::white);
      if (Brush.style() != Qt::NoBrush) Brush = QBrush(Qt::white);
      break;
    case 6:  // invert the destination
      // XOR with white flips each colour bit: 0x30 becomes 0xCF.
      if (Pen.style() != Qt::NoPen) Pen.setColor(Qt::white);
      if (Brush.style() != Qt::NoBrush) Brush = QBrush(Qt::white);
      Painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      break;
    case 7: Painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    default: break;
  }
  // Patterns are anchored at the origin of the metafile's own space, so the tiles of neighbouring
  // shapes line up.
  Painter_.setBrushOrigin(RoundToPixel(Frame_.map(QPointF(0, 0))));
  Painter_.setPen(Pen);
  Painter_.setBrush(Brush);
  return true;
}

void TGdiDevice::PaintPath(const QPainterPath& DevicePath, bool Fill, bool Stroke) {
  QPen pen = Stroke ? MakePen() : QPen(Qt::NoPen);
  QBrush brush = Fill ? MakeBrush(State_.Brush) : QBrush(Qt::NoBrush);
  if (!PreparePainter(pen, brush)) return;
  Painter_.drawPath(DevicePath);
  // SetPixel() and FillRegion() paint without PreparePainter(), so a raster mode left on would
  // affect them.
  Painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

namespace {

// Rounds Num / Den (Den > 0) half away from zero.
int64_t RoundDiv(int64_t Num, int64_t Den) { return Num >= 0 ? (2 * Num + Den) / (2 * Den) : -((-2 * Num + Den) / (2 * Den)); }

// The pixels of the line from A up to, not including, B that can fall inside Bounds:
// the line is clipped first, so a line across a huge space costs only what shows.
void AppendLinePixels(QPoint A, QPoint B, const QRectF& Bounds, std::vector<QPoint>& Out) {
  // RoundToPixel() holds coordinates within 2^24, so differences reach 2^25 and the products below
  // about 2^51: too large for int, well inside int64_t.
  const int64_t dx = int64_t{B.x()} - A.x(), dy = int64_t{B.y()} - A.y();
  const int64_t n = std::max(std::abs(dx), std::abs(dy));
  if (n == 0) return;
  double t0 = 0, t1 = 1;
  // Liang-Barsky clipping: the point A + t(B - A) is inside edge k while t * p[k] <= q[k]. A
  // negative p enters the bounds and raises t0, a positive one leaves them and lowers t1; zero
  // runs parallel to the edge and is rejected if it lies outside.
  const double p[4] = {double(-dx), double(dx), double(-dy), double(dy)};
  const double q[4] = {A.x() - Bounds.left(), Bounds.right() - A.x(), A.y() - Bounds.top(), Bounds.bottom() - A.y()};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return;
  }
  // Widened by a step at both ends to absorb rounding; stopping at n leaves B out. From (0, 0) to
  // (64, 0) with the right bound at 11, t1 is 11/64 and steps 0 to 11 are kept.
  const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(std::floor(t0 * n)) - 1);
  const int64_t to = std::min<int64_t>(n, static_cast<int64_t>(std::ceil(t1 * n)) + 1);
  // Steps count from the unclipped A, so clipping does not shift a pixel. From (0, 0) to (4, 2)
  // the pixels are (0, 0), (1, 1), (2, 1) and (3, 2).
  for (int64_t i = from; i < to; ++i)
    Out.emplace_back(static_cast<int>(A.x() + RoundDiv(i * dx, n)), static_cast<int>(A.y() + RoundDiv(i * dy, n)));
}

}  // namespace

void TGdiDevice::StrokeOpen(std::span<const QPointF> Points) {
  if (Points.size() < 2) return;
  QPen pen = MakePen();
  // An open path needs geometry, and dashed or wide lines need Qt's stroker; the rest goes on to
  // the pixel route.
  if (InPath_ || pen.style() != Qt::SolidLine || pen.widthF() != 0) {
    Draw(SnappedPolygon(Points, false), false, true);
    return;
  }
  QBrush none(Qt::NoBrush);
  pen.setCapStyle(Qt::SquareCap);  // a point with a flat cap would have no area
  if (!PreparePainter(pen, none)) return;
  const QRectF bounds = QRectF(Target_.rect()).adjusted(-1, -1, 1, 1);
  std::vector<QPoint> pixels;
  // Each segment leaves out its end and the next one starts there, so a joint is painted once; a
  // second time under XOR would undo it.
  for (size_t i = 0; i + 1 < Points.size(); ++i) AppendLinePixels(Snap(Points[i]), Snap(Points[i + 1]), bounds, pixels);
  if (!pixels.empty()) Painter_.drawPoints(pixels.data(), static_cast<int>(pixels.size()));
  Painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGdiDevice::Draw(const QPainterPath& DevicePath, bool Fill, bool Stroke) {
  // With a path open Fill and Stroke are ignored: shapes gather in Path_ as pixels, so later
  // mapping changes do not move them.
  if (InPath_) {
    Path_.addPath(DevicePath);
    return;
  }
  QPainterPath path = DevicePath;
  path.setFillRule(State_.Winding ? Qt::WindingFill : Qt::OddEvenFill);
  PaintPath(path, Fill, Stroke);
}

QPainterPath TGdiDevice::SnappedPolygon(std::span<const QPointF> Points, bool Close) const {
  QPainterPath path;
  if (Points.empty()) return path;
  path.moveTo(Snap(Points[0]));
  for (size_t i = 1; i < Points.size(); ++i) path.lineTo(Snap(Points[i]));
  if (Close) path.closeSubpath();
  return path;
}

// The box's right and bottom edges are outside the shape, as the pen's last pixel is.
QRectF TGdiDevice::SnappedBox(const TLogRect& Box) const {
  const QPoint a = Snap({Box.Left, Box.Top}), b = Snap({Box.Right, Box.Bottom});
  const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
  const int t = std::min(a.y(), b.y()), bo = std::max(a.y(), b.y());
  // One less than the distance, because the pen itself covers a pixel: from 10 to 20 the width is
  // 9 and a hairline's last column is 19. The max keeps an empty box from turning negative.
  return QRectF(l, t, std::max(0, r - l - 1), std::max(0, bo - t - 1));
}

void TGdiDevice::MoveTo(QPointF P) {
  State_.Position = P;
  if (InPath_) Path_.moveTo(Snap(P));
}

void TGdiDevice::LineTo(QPointF P) {
  if (InPath_) {
    // BeginPath() records no starting point, so a first line has to begin at the current position.
    if (Path_.elementCount() == 0) Path_.moveTo(Snap(State_.Position));
    Path_.lineTo(Snap(P));
  } else {
    const QPointF line[2] = {State_.Position, P};
    StrokeOpen(line);
  }
  State_.Position = P;
}

void TGdiDevice::Polyline(std::span<const QPointF> Points) { StrokeOpen(Points); }

void TGdiDevice::PolylineTo(std::span<const QPointF> Points) {
  for (const QPointF& p : Points) LineTo(p);
}

void TGdiDevice::Polylines(std::span<const std::vector<QPointF>> Lines) {
  for (const auto& line : Lines) Polyline(line);
}

void TGdiDevice::Polygons(std::span<const std::vector<QPointF>> Polygons) {
  // The polygons share one path so that the fill rule works across them: under alternate filling,
  // one inside another leaves a hole.
  QPainterPath path;
  for (const auto& polygon : Polygons)
    if (polygon.size() >= 2) path.addPath(SnappedPolygon(polygon, true));
  Draw(path, true, true);
}

void TGdiDevice::PolyBezier(std::span<const QPointF> Points) {
  if (Points.size() < 4) return;
  QPainterPath path;
  path.moveTo(Map(Points[0]));
  // One start point, then three for each curve; a remainder is ignored, so 8 points give two
  // curves. The points stay unrounded, unlike those of straight lines.
  for (size_t i = 1; i + 2 < Points.size(); i += 3) path.cubicTo(Map(Points[i]), Map(Points[i + 1]), Map(Points[i + 2]));
  Draw(path, false, true);
}

void TGdiDevice::PolyBezierTo(std::span<const QPointF> Points) {
  if (Points.size() < 3) return;
  // Of 7 points 6 are used: two curves, with the position ending at Points[5].
  const size_t used = Points.size() - Points.size() % 3;
  if (InPath_) {
    if (Path_.elementCount() == 0) Path_.moveTo(Map(State_.Position));
    // Appended directly, since a path added through Draw() would begin a new subpath and break the
    // figure.
    for (size_t i = 0; i < used; i += 3) Path_.cubicTo(Map(Points[i]), Map(Points[i + 1]), Map(Points[i + 2]));
  } else {
    QPainterPath path;
    path.moveTo(Map(State_.Position));
    for (size_t i = 0; i < used; i += 3) path.cubicTo(Map(Points[i]), Map(Points[i + 1]), Map(Points[i + 2]));
    PaintPath(path, false, true);
  }
  State_.Position = Points[used - 1];
}

void TGdiDevice::Rectangle(const TLogRect& Box) {
  QPainterPath path;
  const QRectF box = SnappedBox(Box);
  // Under a rotating world transform two corners no longer determine the shape, so all four are
  // mapped.
  if (State_.World.isRotating()) {
    const QPointF corners[4] = {{Box.Left, Box.Top}, {Box.Right, Box.Top}, {Box.Right, Box.Bottom}, {Box.Left, Box.Bottom}};
    path = SnappedPolygon(corners, true);
  } else {
    path.addRect(box);
  }
  Draw(path, true, true);
}

void TGdiDevice::RoundRect(const TLogRect& Box, QPointF Corner) {
  const double scale = ScaleOfLength();
  QPainterPath path;
  // Corner holds the full width and height of the corner ellipse, hence the halving: 20 at scale
  // 0.5 gives a radius of 5.
  path.addRoundedRect(SnappedBox(Box), std::abs(Corner.x()) * scale / 2, std::abs(Corner.y()) * scale / 2);
  Draw(path, true, true);
}

void TGdiDevice::Ellipse(const TLogRect& Box) {
  QPainterPath path;
  path.addEllipse(SnappedBox(Box));
  Draw(path, true, true);
}

namespace {

// The angle (degrees, counter-clockwise on screen) at which the line from the box's
// centre towards P meets the ellipse, as Qt's arc functions measure it.
double EllipseAngle(const QRectF& Box, QPointF P) {
  const QPointF c = Box.center();
  const double rx = std::max(Box.width() / 2, 1e-9), ry = std::max(Box.height() / 2, 1e-9);
  // Dividing by the radii turns the ellipse into a circle, and y is negated because pixel rows
  // count downwards. In a box 20 wide and 10 high, a point 10 right of and 5 above the centre
  // gives 45 degrees, not 27.
  return std::atan2(-(P.y() - c.y()) / ry, (P.x() - c.x()) / rx) * 180 / std::numbers::pi;
}

}  // namespace

void TGdiDevice::Arc(TArcKind Kind, const TLogRect& Box, QPointF Start, QPointF End) {
  const QRectF box = SnappedBox(Box);
  const double from = EllipseAngle(box, Map(Start));
  const double to = EllipseAngle(box, Map(End));
  // Adding 720 keeps the value positive for fmod: from 170 to -170 is -340, then 380, then 20
  // degrees.
  double sweep = std::fmod(to - from + 720.0, 360.0);
  if (sweep <= 1e-9) sweep = 360;  // the same radial: the whole ellipse
  if (State_.ClockwiseArcs) sweep -= 360;
  QPainterPath path;
  switch (Kind) {
    case TArcKind::Pie:
      // arcTo joins the current point to the arc's start with a line, which makes the first side
      // of the pie; closing draws the second.
      path.moveTo(box.center());
      path.arcTo(box, from, sweep);
      path.closeSubpath();
      Draw(path, true, true);
      return;
    case TArcKind::Chord:
      path.arcMoveTo(box, from);
      path.arcTo(box, from, sweep);
      path.closeSubpath();
      Draw(path, true, true);
      return;
    case TArcKind::ArcTo: {
      path.moveTo(Map(State_.Position));
      path.arcTo(box, from, sweep);
      const QPointF end = path.currentPosition();
      Draw(path, false, true);
      // The arc ends in target pixels while Position is logical, hence the inverse mapping.
      State_.Position = Full().inverted().map(end);
      return;
    }
    case TArcKind::Arc:
      path.arcMoveTo(box, from);
      path.arcTo(box, from, sweep);
      Draw(path, false, true);
      return;
  }
}

void TGdiDevice::AngleArc(QPointF Centre, double Radius, double StartDegrees, double SweepDegrees) {
  const TLogRect box{Centre.x() - Radius, Centre.y() - Radius, Centre.x() + Radius, Centre.y() + Radius};
  const QRectF device = SnappedBox(box);
  QPainterPath path;
  path.moveTo(Map(State_.Position));
  path.arcTo(device, StartDegrees, SweepDegrees);
  const QPointF end = path.currentPosition();
  Draw(path, false, true);
  State_.Position = Full().inverted().map(end);
}

void TGdiDevice::SetPixel(QPointF P, uint32_t Color) {
  if (InPath_) return;
  Painter_.fillRect(QRect(Snap(P), QSize(1, 1)), ColorRef(Color));
}

// Region is in target pixels already, and the given brush is used in place of the selected one.
void TGdiDevice::FillRegion(const QRegion& Region, const TLogBrush& Brush) {
  if (InPath_) return;
  const QBrush brush = MakeBrush(Brush);
  if (brush.style() == Qt::NoBrush) return;
  Painter_.setBrushOrigin(RoundToPixel(Frame_.map(QPointF(0, 0))));
  for (const QRect& r : Region) Painter_.fillRect(r, brush);
}

// Discards an earlier path. EndPath() just clears the flag, so a finished path waits for the fill,
// stroke or clip call that consumes it.
void TGdiDevice::BeginPath() {
  Path_ = QPainterPath();
  InPath_ = true;
}

void TGdiDevice::AbortPath() {
  Path_ = QPainterPath();
  InPath_ = false;
}

void TGdiDevice::CloseFigure() {
  if (InPath_) Path_.closeSubpath();
}

void TGdiDevice::FillPath() {
  // Cleared before Draw(), which would otherwise add the path to itself and paint nothing.
  InPath_ = false;
  Draw(Path_, true, false);
  Path_ = QPainterPath();
}

void TGdiDevice::StrokePath() {
  InPath_ = false;
  Draw(Path_, false, true);
  Path_ = QPainterPath();
}

void TGdiDevice::StrokeAndFillPath() {
  InPath_ = false;
  Draw(Path_, true, true);
  Path_ = QPainterPath();
}

void TGdiDevice::SelectClipPath(int Mode) {
  InPath_ = false;
  // Curves are flattened and rounded to whole pixels here, with the fill mode now in force. An
  // empty path gives an empty region, which under kRegionCopy hides drawing until the clip
  // changes.
  const QRegion region(Path_.toFillPolygon().toPolygon(), State_.Winding ? Qt::WindingFill : Qt::OddEvenFill);
  Path_ = QPainterPath();
  SelectClipRegion(region, Mode);
}

}  // namespace colvarin
