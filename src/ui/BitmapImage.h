// Conversions between the platform bitmap and QImage.
#pragma once

#include <QImage>

#include "platform/Bitmap.h"
#include "platform/Color.h"

namespace colvarin {

// A QImage over the bitmap's rows. pf24bit and pf32bit bitmaps are shared, not
// copied: the image is valid only while the bitmap lives unchanged. Other formats
// are converted to 24 bits first and the image owns its pixels.
QImage BitmapAsImage(const TBitmap& Bitmap);
// A deep copy, independent of the bitmap.
QImage BitmapToImage(const TBitmap& Bitmap);
// A pf24bit bitmap of the image (pf32bit when the image has an alpha channel,
// with the alpha kept in the fourth byte).
TBitmap ImageToBitmap(const QImage& Image);

QColor ToQColor(TColor Color);
TColor FromQColor(const QColor& Color);

}  // namespace colvarin
