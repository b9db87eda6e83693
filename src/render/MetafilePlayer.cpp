#include "render/MetafilePlayer.h"

#include <algorithm>

#include "platform/Bitmap.h"
#include "platform/Exceptions.h"
#include "render/EmfPlayer.h"
#include "render/GdiDevice.h"
#include "render/RecordView.h"
#include "render/WmfPlayer.h"

namespace colvarin {

namespace {

constexpr double kMmPerInch = 25.4;

struct TSourceSpace {
  QRectF Picture;     // the part of the metafile's own space that fills the target rectangle
  QPointF UnitsPerMm;
};

// An enhanced metafile's own space is its reference device's pixels; the frame (in
// hundredths of a millimetre) tells which part of it is the picture, else the bounds.
TSourceSpace EnhancedSpace(std::span<const uint8_t> Emf) {
  const TRecordView h(Emf);
  const double devX = h.S32(72), devY = h.S32(76), mmX = h.S32(80), mmY = h.S32(84);
  QPointF perMm(96 / kMmPerInch, 96 / kMmPerInch);
  if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) perMm = {devX / mmX, devY / mmY};
  const double fl = h.S32(24), ft = h.S32(28), fr = h.S32(32), fb = h.S32(36);
  if (fr > fl && fb > ft)
    return {QRectF(QPointF(fl * perMm.x() / 100, ft * perMm.y() / 100), QPointF(fr * perMm.x() / 100, fb * perMm.y() / 100)),
            perMm};
  const double bl = h.S32(8), bt = h.S32(12), br = h.S32(16), bb = h.S32(20);
  return {QRectF(QPointF(bl, bt), QPointF(br + 1, bb + 1)), perMm};
}

// The target's pixels inside Area as 32-bit colours, so the metafile draws over them.
QImage ReadTarget(const TBitmap& Target, const TRect& Area) {
  QImage image(Area.Width(), Area.Height(), QImage::Format_RGB32);
  if (image.isNull()) throw EOutOfMemory(SOutOfMemory);
  TBitmap converted;
  const TBitmap* source = &Target;
  const int bpp = Target.BitCount();
  if (bpp != 24 && bpp != 32) {
    converted.Assign(&Target);
    converted.SetPixelFormat(pf24bit);
    source = &converted;
  }
  const int step = source->BitCount() / 8;
  for (int y = 0; y < Area.Height(); ++y) {
    const uint8_t* row = source->ScanLine(Area.Top + y) + static_cast<size_t>(Area.Left) * step;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < Area.Width(); ++x, row += step) out[x] = qRgb(row[2], row[1], row[0]);
  }
  return image;
}

void WriteTarget(const QImage& Image, const TRect& Area, TCanvas& Canvas) {
  TBitmap& target = Canvas.Target();
  const int bpp = target.BitCount();
  auto copyRows = [&](TBitmap& Into, int Left, int Top, int Step) {
    for (int y = 0; y < Area.Height(); ++y) {
      uint8_t* row = Into.ScanLine(Top + y) + static_cast<size_t>(Left) * Step;
      const auto* in = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
      for (int x = 0; x < Area.Width(); ++x, row += Step) {
        row[0] = static_cast<uint8_t>(qBlue(in[x]));
        row[1] = static_cast<uint8_t>(qGreen(in[x]));
        row[2] = static_cast<uint8_t>(qRed(in[x]));
      }
    }
  };
  if (bpp == 24 || bpp == 32) {
    copyRows(target, Area.Left, Area.Top, bpp / 8);
    return;
  }
  // Fewer bits: the canvas's own copy finds each colour's nearest entry.
  TBitmap drawn(Area.Width(), Area.Height(), pf24bit);
  copyRows(drawn, 0, 0, 3);
  Canvas.StretchBlt(Area, drawn, TRect{0, 0, Area.Width(), Area.Height()}, cmSrcCopy);
}

}  // namespace

void PlayMetafile(const TMetafile& Metafile, TCanvas& Canvas, const TRect& Rect) {
  TBitmap& target = Canvas.Target();
  const TRect normal{std::min(Rect.Left, Rect.Right), std::min(Rect.Top, Rect.Bottom), std::max(Rect.Left, Rect.Right),
                     std::max(Rect.Top, Rect.Bottom)};
  const TRect area = IntersectRect(normal, TRect{0, 0, target.Width(), target.Height()});
  if (Metafile.Empty() || area.IsEmpty()) return;

  TSourceSpace space;
  if (Metafile.Enhanced()) {
    space = EnhancedSpace(Metafile.Data());
  } else {
    const TRect box = Metafile.Box();
    const double perMm = Metafile.Inch() / kMmPerInch;
    space = {QRectF(QPointF(box.Left, box.Top), QPointF(box.Right, box.Bottom)), QPointF(perMm, perMm)};
  }
  if (space.Picture.width() <= 0 || space.Picture.height() <= 0) throw EInvalidGraphic(SInvalidMetafile);
  // The picture fills Rect; the image holds only the visible part of it.
  const QTransform frame = QTransform::fromTranslate(-space.Picture.left(), -space.Picture.top()) *
                           QTransform::fromScale(Rect.Width() / space.Picture.width(), Rect.Height() / space.Picture.height()) *
                           QTransform::fromTranslate(Rect.Left - area.Left, Rect.Top - area.Top);

  QImage image = ReadTarget(target, area);
  {
    TGdiDevice device(image, frame, space.UnitsPerMm);
    if (Metafile.Enhanced()) {
      TEmfPlayer::Play(Metafile.Data(), device);
    } else {
      // The records' window maps onto the box, which the frame maps onto Rect.
      const QPointF origin = space.Picture.topLeft(), extent(space.Picture.width(), space.Picture.height());
      device.SetMapMode(kMapAnisotropic);
      device.SetWindowOrg(origin);
      device.SetViewportOrg(origin);
      device.SetWindowExt(extent);
      device.SetViewportExt(extent);
      TWmfPlayer::Play(Metafile.Data(), device);
    }
  }
  WriteTarget(image, area, Canvas);
}

void InstallMetafilePlayer() { SetMetafileRenderer(PlayMetafile); }

}  // namespace colvarin
