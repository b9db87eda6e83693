/*
 * Converts bitmaps and colours between the platform's types and Qt's. BitmapAsImage may return an
 * image that borrows the bitmap's rows, while BitmapToImage and ImageToBitmap always copy.
 */
#include "ui/BitmapImage.h"

#include <cstring>

namespace colvarin {

namespace {

// The image does not own these pixels: the bitmap must outlive it and keep its rows in place.
QImage ShareRows(const TBitmap& Bitmap, QImage::Format Format) {
  return QImage(Bitmap.ScanLine(0), Bitmap.Width(), Bitmap.Height(), static_cast<qsizetype>(Bitmap.RowBytes()),
                Format);
}

}  // namespace

QImage BitmapAsImage(const TBitmap& Bitmap) {
  if (Bitmap.Empty()) return {};
  switch (Bitmap.PixelFormat()) {
    case pf24bit:
      return ShareRows(Bitmap, QImage::Format_BGR888);
    case pf32bit:
    case pfDevice:
      // Blue, green, red, alpha bytes are Qt's 0xAARRGGBB words on little-endian
      // machines; the fourth byte is not treated as opacity.
      if (Bitmap.BitCount() == 32) return ShareRows(Bitmap, QImage::Format_RGB32);
      break;
    default:
      break;
  }
  TBitmap copy;
  copy.Assign(&Bitmap);
  copy.SetPixelFormat(pf24bit);
  // The deep copy is needed because the local bitmap dies on return.
  return ShareRows(copy, QImage::Format_BGR888).copy();
}

QImage BitmapToImage(const TBitmap& Bitmap) { return BitmapAsImage(Bitmap).copy(); }

TBitmap ImageToBitmap(const QImage& Image) {
  if (Image.isNull() || Image.width() <= 0 || Image.height() <= 0) return TBitmap(0, 0, pf24bit);
  const bool alpha = Image.hasAlphaChannel();
  const QImage source = Image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
  TBitmap result(source.width(), source.height(), alpha ? pf32bit : pf24bit);
  // Only the pixel bytes are copied, row by row, as the two strides may differ: 5 pixels of 3
  // bytes are 15, but QImage pads its row to 16.
  const size_t bytes = static_cast<size_t>(source.width()) * (alpha ? 4 : 3);
  for (int y = 0; y < source.height(); ++y) std::memcpy(result.ScanLine(y), source.constScanLine(y), bytes);
  return result;
}

QColor ToQColor(TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& Color) {
  return RGB(static_cast<uint8_t>(Color.red()), static_cast<uint8_t>(Color.green()),
             static_cast<uint8_t>(Color.blue()));
}

}  // namespace colvarin
