/*
 * Turns a DIB from a metafile record into a 32-bit QImage. The header and pixels, which arrive as
 * separate spans, are joined into one stream for ReadDib, and the bitmap is then copied row by
 * row.
 */
#include "render/DibImage.h"

#include <cstring>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"
#include "platform/Stream.h"
#include "render/RecordView.h"

namespace colvarin {

TDibImage ReadDibImage(std::span<const uint8_t> Info, std::span<const uint8_t> Bits) {
  const TRecordView info(Info);
  TDibImage result;
  // An information header of 40 bytes or more holds a signed height: negative is top-down.
  if (info.Holds(0, 4) && info.U32(0) >= 40) result.BottomUp = info.S32(8) > 0;

  TBitmap bitmap;
  try {
    TranslateOutOfMemory([&] {
      std::vector<uint8_t> packed;
      packed.reserve(Info.size() + Bits.size());
      packed.insert(packed.end(), Info.begin(), Info.end());
      packed.insert(packed.end(), Bits.begin(), Bits.end());
      TSpanStream stream(packed);
      ReadDib(stream, static_cast<int64_t>(packed.size()), bitmap);
      // The copy loop below steps three bytes per pixel, so every source depth is brought to 24
      // bits first.
      bitmap.SetPixelFormat(pf24bit);
    });
  } catch (const EOutOfMemory&) {
    // Caught ahead of the general handler, which would otherwise report a lack of memory as an
    // invalid record.
    throw;
  } catch (const Exception&) {
    InvalidMetafileRecord();
  }

  CheckBitmapSize(bitmap.Width(), bitmap.Height(), 32);
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  if (image.isNull()) throw EOutOfMemory(SOutOfMemory);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* bgr = bitmap.ScanLine(y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x) out[x] = qRgb(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
  }
  result.Image = std::move(image);
  return result;
}

}  // namespace colvarin
