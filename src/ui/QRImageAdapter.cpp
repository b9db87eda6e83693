/*
 * Converts the element's millimetre bounds to printer pixels, then paints its colour or its
 * picture there. The picture is first rendered at its own size, and drawImage scales it to the
 * target.
 */
#include "ui/QRImageAdapter.h"

#include <QPainter>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "ui/BitmapImage.h"

namespace colvarin {

namespace {

// The picture drawn by its own class (a GIF renders its frame) onto a white bitmap of its size.
QImage RenderedPicture(const TPicture& Picture) {
  TBitmap bitmap(Picture.Width(), Picture.Height(), pf24bit);
  bitmap.Canvas().Draw(0, 0, *Picture.Graphic());
  return BitmapToImage(bitmap);
}

// Built from width and height because QRect's corner form counts the last row and column as
// inside.
QRect ToQRect(const TRect& Rect) { return QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()); }

}  // namespace

TRect TQRImageAdapter::PrinterRect(const TPrintScale& Scale) const {
  const int left = MmToPrinterPixels(Bounds.Left, Scale.PixelsPerTenthMmX);
  const int top = MmToPrinterPixels(Bounds.Top, Scale.PixelsPerTenthMmY);
  // Qualified because the member Bounds hides the function of that name.
  return colvarin::Bounds(left, top, MmToPrinterPixels(Bounds.Width, Scale.PixelsPerTenthMmX),
                          MmToPrinterPixels(Bounds.Height, Scale.PixelsPerTenthMmY));
}

void TQRImageAdapter::Print(QPainter& Painter, const TPrintScale& Scale) const {
  const TRect element = PrinterRect(Scale);
  if (Picture_.Empty()) {
    Painter.fillRect(ToQRect(element), ToQColor(Color));
    return;
  }
  const TRect target = PlacePrintedPicture(element, Picture_.Width(), Picture_.Height(), Scale);
  // Save and restore keep the clip from affecting whatever is painted next.
  Painter.save();
  Painter.setClipRect(ToQRect(element));
  Painter.drawImage(ToQRect(target), RenderedPicture(Picture_));
  Painter.restore();
}

}  // namespace colvarin
