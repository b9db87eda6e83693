// Bitmap transfers: a source picture stretched into a logical box and combined with
// the target by a ternary raster operation; operations without a source use the brush.
#include <cmath>

#include "render/GdiDevice.h"

namespace colvarin {

namespace {

// The raster operation's index (its third byte) names how source, pattern and destination mix.
enum : uint32_t {
  kBlackness = 0x00, kNotSrcErase = 0x11, kNotSrcCopy = 0x33, kSrcErase = 0x44, kDstInvert = 0x55,
  kPatInvert = 0x5A, kSrcInvert = 0x66, kSrcAnd = 0x88, kNop = 0xAA, kMergePaint = 0xBB, kSrcCopy = 0xCC,
  kSrcPaint = 0xEE, kPatCopy = 0xF0, kWhiteness = 0xFF,
};

}  // namespace

void TGdiDevice::StretchBlt(const TLogRect& Dest, const QImage& Source, QRectF SourceRect, uint32_t Rop) {
  if (InPath_) return;
  const uint32_t op = (Rop >> 16) & 0xFF;
  if (op == kNop) return;
  const QPoint a = Snap({Dest.Left, Dest.Top}), b = Snap({Dest.Right, Dest.Bottom});
  const QRect box = PixelBox(Dest);
  if (box.isEmpty()) return;
  Painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);

  auto fill = [&](const QBrush& Brush, QPainter::CompositionMode Mode) {
    Painter_.setCompositionMode(Mode);
    Painter_.setBrushOrigin(RoundToPixel(Frame_.map(QPointF(0, 0))));
    Painter_.fillRect(box, Brush);
    Painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  };
  switch (op) {
    case kBlackness: return fill(Qt::black, QPainter::CompositionMode_SourceOver);
    case kWhiteness: return fill(Qt::white, QPainter::CompositionMode_SourceOver);
    case kDstInvert: return fill(Qt::white, QPainter::RasterOp_SourceXorDestination);
    case kPatCopy: return fill(MakeBrush(State_.Brush), QPainter::CompositionMode_SourceOver);
    case kPatInvert: return fill(MakeBrush(State_.Brush), QPainter::RasterOp_SourceXorDestination);
    default: break;
  }
  if (Source.isNull()) return;

  const QRectF source = SourceRect.normalized().intersected(QRectF(Source.rect()));
  if (source.isEmpty()) return;
  // A destination given right to left or bottom to top mirrors the picture.
  const bool mirrorX = (b.x() < a.x()) != (SourceRect.width() < 0);
  const bool mirrorY = (b.y() < a.y()) != (SourceRect.height() < 0);
  QImage picture = Source.copy(source.toAlignedRect());
  if (mirrorX || mirrorY) picture = picture.mirrored(mirrorX, mirrorY);

  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  switch (op) {
    case kSrcPaint: mode = QPainter::RasterOp_SourceOrDestination; break;
    case kSrcAnd: mode = QPainter::RasterOp_SourceAndDestination; break;
    case kSrcInvert: mode = QPainter::RasterOp_SourceXorDestination; break;
    case kSrcErase: mode = QPainter::RasterOp_SourceAndNotDestination; break;
    case kNotSrcCopy: mode = QPainter::RasterOp_NotSource; break;
    case kNotSrcErase: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case kMergePaint: mode = QPainter::RasterOp_NotSourceOrDestination; break;
    default: break;  // copy, and the mixes with a pattern that real files do not use
  }
  Painter_.setCompositionMode(mode);
  Painter_.drawImage(QRectF(box), picture);
  Painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace colvarin
