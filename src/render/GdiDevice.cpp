/*
 * Holds the drawing state a metafile changes and turns its logical coordinates into pixels of the
 * target image. Full() rebuilds the combined transform from State_ at each call, so a new mapping
 * applies from the next point on and leaves finished drawing alone. The clip is kept in the same
 * state in target pixels, but the painter has its own copy, so code that replaces State_ or its
 * Clip must finish with ApplyClip(). SaveDC() and RestoreDC() stack whole states, clip included;
 * the open path lies outside them.
 */
#include "render/GdiDevice.h"

#include <cmath>

#include "render/RecordView.h"

namespace colvarin {

// The painter stays open on Target, held by reference, until the destructor runs, so the image
// must outlive the device.
TGdiDevice::TGdiDevice(QImage& Target, const QTransform& Frame, QPointF UnitsPerMm)
    : Target_(Target), Frame_(Frame), UnitsPerMm_(UnitsPerMm) {
  if (!Painter_.begin(&Target_)) throw EOutOfMemory(SOutOfMemory);
  // Aliased drawing: a picture painted on white and on black must cover the same pixels.
  Painter_.setRenderHint(QPainter::Antialiasing, false);
  Painter_.setRenderHint(QPainter::TextAntialiasing, false);
  Painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  State_.Font.Face = QStringLiteral("sans-serif");
}

TGdiDevice::~TGdiDevice() { Painter_.end(); }

// Device units per logical unit. With 4 units per millimetre kMapLoMetric gives (0.4, -0.4): 10
// logical units are 1 mm, or 4 device units.
QPointF TGdiDevice::ExtentsOfFixedMode(int Mode) const {
  double mmPerUnit = 0;
  switch (Mode) {
    case kMapLoMetric: mmPerUnit = 0.1; break;
    case kMapHiMetric: mmPerUnit = 0.01; break;
    case kMapLoEnglish: mmPerUnit = 0.254; break;
    case kMapHiEnglish: mmPerUnit = 0.0254; break;
    case kMapTwips: mmPerUnit = 25.4 / 1440; break;
    default: return {1, 1};
  }
  // The metric and English modes count y upwards.
  return {mmPerUnit * UnitsPerMm_.x(), -mmPerUnit * UnitsPerMm_.y()};
}

void TGdiDevice::SetMapMode(int Mode) {
  if (Mode < kMapText || Mode > kMapAnisotropic) return;
  State_.MapMode = Mode;
  if (Mode == kMapIsotropic || Mode == kMapAnisotropic) return;  // the extents stay until records set them
  // A 1 by 1 window makes the viewport extent itself the scale in Page().
  State_.WindowExt = {1, 1};
  State_.ViewportExt = ExtentsOfFixedMode(Mode);
}

void TGdiDevice::SetWindowExt(QPointF E) {
  // Zero is refused because Page() divides by the window extent; the fixed modes keep the extents
  // SetMapMode() gave them.
  if (State_.MapMode < kMapIsotropic || E.x() == 0 || E.y() == 0) return;
  State_.WindowExt = E;
}

void TGdiDevice::SetViewportExt(QPointF E) {
  if (State_.MapMode < kMapIsotropic || E.x() == 0 || E.y() == 0) return;
  State_.ViewportExt = E;
}

void TGdiDevice::ScaleWindowExt(double XNum, double XDen, double YNum, double YDen) {
  if (XDen == 0 || YDen == 0) return;
  SetWindowExt({State_.WindowExt.x() * XNum / XDen, State_.WindowExt.y() * YNum / YDen});
}

void TGdiDevice::ScaleViewportExt(double XNum, double XDen, double YNum, double YDen) {
  if (XDen == 0 || YDen == 0) return;
  SetViewportExt({State_.ViewportExt.x() * XNum / XDen, State_.ViewportExt.y() * YNum / YDen});
}

QTransform TGdiDevice::Page() const {
  const TDcState& s = State_;
  double sx = s.ViewportExt.x() / s.WindowExt.x();
  double sy = s.ViewportExt.y() / s.WindowExt.y();
  if (s.MapMode == kMapIsotropic) {
    // Both axes take the smaller scale, each keeping its direction.
    const double m = std::min(std::abs(sx), std::abs(sy));
    sx = std::copysign(m, sx);
    sy = std::copysign(m, sy);
  }
  return QTransform(sx, 0, 0, sy, s.ViewportOrg.x() - s.WindowOrg.x() * sx, s.ViewportOrg.y() - s.WindowOrg.y() * sy);
}

// Qt multiplies row vectors, so the leftmost matrix acts first: world, then page, then frame.
QTransform TGdiDevice::Full() const { return State_.World * Page() * Frame_; }

// One factor for lengths without a direction, such as pen widths: axis scales of 2 and 8 give
// sqrt(16) = 4.
double TGdiDevice::ScaleOfLength() const { return std::sqrt(std::abs(Full().determinant())); }

QPoint RoundToPixel(QPointF P) {
  // Coordinates far outside any picture are held where integer arithmetic stays sound;
  // NaN from a degenerate transform lands on the origin.
  auto one = [](double v) {
    constexpr double kFar = 1 << 24;
    // NaN is tested first because clamp would pass it on to lround, whose result is then
    // unspecified.
    return std::isnan(v) ? 0 : static_cast<int>(std::lround(std::clamp(v, -kFar, kFar)));
  };
  return {one(P.x()), one(P.y())};
}

QPoint TGdiDevice::Snap(QPointF Logical) const { return RoundToPixel(Map(Logical)); }

void TGdiDevice::SaveDC() {
  if (Saved_.size() >= kMaxSavedStates) InvalidMetafileRecord();
  Saved_.push_back(State_);
}

void TGdiDevice::RestoreDC(int Level) {
  const int64_t count = static_cast<int64_t>(Saved_.size());
  // With three states saved, level -1 gives index 2 and level 2 gives index 1. Level 0 gives -1
  // and is ignored.
  const int64_t index = Level < 0 ? count + Level : int64_t{Level} - 1;
  if (index < 0 || index >= count) return;
  State_ = std::move(Saved_[static_cast<size_t>(index)]);
  // Drops the restored state's slot and those saved after it.
  Saved_.resize(static_cast<size_t>(index));
  ApplyClip();
}

void TGdiDevice::Select(const TGdiObject& Object) {
  switch (Object.Kind) {
    case TGdiObject::TKind::Pen: State_.Pen = Object.Pen; break;
    case TGdiObject::TKind::Brush: State_.Brush = Object.Brush; break;
    case TGdiObject::TKind::Font: State_.Font = Object.Font; break;
    default: break;
  }
}

void TGdiDevice::ApplyClip() {
  if (State_.Clip)
    Painter_.setClipRegion(*State_.Clip);
  else
    Painter_.setClipping(false);
}

namespace {

QRect NormalisedPixels(QPoint A, QPoint B) {
  // QRect counts its bottom right corner as inside, hence the -1: corners (10, 20) and (4, 25)
  // cover x 4 to 9 and y 20 to 24. Equal corners give an empty rectangle.
  return QRect(QPoint(std::min(A.x(), B.x()), std::min(A.y(), B.y())),
               QPoint(std::max(A.x(), B.x()) - 1, std::max(A.y(), B.y()) - 1));
}

}  // namespace

QRect TGdiDevice::PixelBox(const TLogRect& R) const {
  return NormalisedPixels(Snap({R.Left, R.Top}), Snap({R.Right, R.Bottom}));
}

void TGdiDevice::IntersectClipRect(const TLogRect& R) {
  const QRect r = PixelBox(R);
  State_.Clip = State_.Clip.value_or(QRegion(Target_.rect())).intersected(r);
  ApplyClip();
}

void TGdiDevice::ExcludeClipRect(const TLogRect& R) {
  const QRect r = PixelBox(R);
  State_.Clip = State_.Clip.value_or(QRegion(Target_.rect())).subtracted(r);
  ApplyClip();
}

void TGdiDevice::SelectClipRegion(const std::optional<QRegion>& Region, int Mode) {
  // No region under kRegionCopy lifts the clip; under the other modes it changes nothing.
  if (!Region) {
    if (Mode == kRegionCopy) {
      State_.Clip.reset();
      ApplyClip();
    }
    return;
  }
  const QRegion base = State_.Clip.value_or(QRegion(Target_.rect()));
  switch (Mode) {
    case kRegionAnd: State_.Clip = base.intersected(*Region); break;
    case kRegionOr: State_.Clip = base.united(*Region); break;
    case kRegionXor: State_.Clip = base.xored(*Region); break;
    case kRegionDiff: State_.Clip = base.subtracted(*Region); break;
    case kRegionCopy: State_.Clip = *Region; break;
    default: return;
  }
  ApplyClip();
}

void TGdiDevice::OffsetClip(QPointF Logical) {
  if (!State_.Clip) return;
  // Subtracting the mapped origin cancels the translation and leaves the distance alone.
  const QPoint d = Snap(Logical) - Snap({0, 0});
  State_.Clip->translate(d);
  ApplyClip();
}

QRegion TGdiDevice::DeviceRegion(std::span<const TLogRect> Rects) const {
  // Frame_ alone is applied, because these rectangles are already past the world and page mapping.
  QRegion region;
  for (const TLogRect& r : Rects)
    region += NormalisedPixels(RoundToPixel(Frame_.map(QPointF(r.Left, r.Top))),
                               RoundToPixel(Frame_.map(QPointF(r.Right, r.Bottom))));
  return region;
}

}  // namespace colvarin
