/*
 * Connects the program's numbered clipboard formats to Qt's MIME-typed clipboard. Writing collects
 * the formats in Items_ and publishes the whole set again each time; reading goes to the system
 * clipboard, so data from other programs is found too. CF_BITMAP travels as a Qt image and is
 * converted from and to BMP bytes here, while the other formats pass through as raw bytes under
 * the type given by MimeTypeOf.
 */
#include "ui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>

#include "platform/AlphaBlend.h"
#include "platform/Bitmap.h"
#include "platform/Stream.h"
#include "ui/BitmapImage.h"

namespace colvarin {

namespace {

QClipboard* SystemClipboard() { return QGuiApplication::clipboard(); }

QImage ClipboardImage(const QMimeData* Mime) {
  if (Mime == nullptr || !Mime->hasImage()) return {};
  // A clipboard can announce an image and deliver a 0 x 0 one.
  QImage image = qvariant_cast<QImage>(Mime->imageData());
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
  return image;
}

QImage ImageFromBmp(const TClipboardData& Data) {
  TSpanStream stream(Data);
  TBitmap bitmap;
  ReadBmp(stream, bitmap);
  return BitmapToImage(bitmap);
}

// Another program's picture with alpha, composed onto white as an opened PNG is.
TBitmap OpaqueOnWhite(const QImage& Image) {
  const QImage argb = Image.convertToFormat(QImage::Format_ARGB32);
  TBitmap bitmap(argb.width(), argb.height(), pf24bit);
  for (int y = 0; y < argb.height(); ++y) {
    const uint8_t* src = argb.constScanLine(y);
    uint8_t* dst = bitmap.ScanLine(y);
    for (int x = 0; x < argb.width(); ++x, src += 4, dst += 3) {
      // The pixel starts white because BlendPixel mixes the source into what is already there; a
      // fully transparent pixel therefore stays white.
      dst[0] = dst[1] = dst[2] = 255;
      BlendPixel(dst, src[0], src[1], src[2], src[3]);
    }
  }
  return bitmap;
}

TClipboardData BmpFromImage(const QImage& Image) {
  // Images without alpha skip the blending but may arrive in another depth, hence the conversion
  // that follows: the BMP written is always 24-bit.
  TBitmap bitmap = Image.hasAlphaChannel() ? OpaqueOnWhite(Image) : ImageToBitmap(Image);
  if (bitmap.PixelFormat() != pf24bit) bitmap.SetPixelFormat(pf24bit);
  TMemoryStream stream;
  WriteBmp(stream, bitmap);
  return stream.TakeData();
}

}  // namespace

// The type is both the key for publishing and the one for reading, so it must stay the same for a
// given format. CF_BITMAP has none, and callers handle it before asking. Other registered names
// are lowercased with hyphens for spaces: "My Data" becomes "application/x-colvarin-my-data", so
// names differing only in case share a type.
QString MimeTypeOf(TClipboardFormat Format) {
  switch (Format) {
    case CF_BITMAP: return {};
    case CF_TEXT: return QStringLiteral("text/plain");
    case CF_DIB: return QStringLiteral("application/x-colvarin-dib");
    case CF_PALETTE: return QStringLiteral("application/x-colvarin-palette");
    default: break;
  }
  const std::string name = GetClipboardFormatName(Format);
  if (name == "GIF Image") return QStringLiteral("image/gif");
  if (name == "PCX Image") return QStringLiteral("image/x-pcx");
  if (name.empty()) return QStringLiteral("application/x-colvarin-format-%1").arg(Format);
  QString type = QString::fromStdString(name).toLower();
  type.replace(QLatin1Char(' '), QLatin1Char('-'));
  return QStringLiteral("application/x-colvarin-") + type;
}

void TQtClipboardBackend::Clear() {
  Items_.clear();
  SystemClipboard()->clear();
}

// Setting a format again replaces its earlier data; the other formats set since the last Clear
// stay on offer.
void TQtClipboardBackend::SetData(TClipboardFormat Format, TClipboardData Data) {
  Items_[Format] = std::move(Data);
  Publish();
}

// setMimeData replaces everything on the clipboard, so a fresh object is filled from all of Items_
// rather than just the newest entry.
void TQtClipboardBackend::Publish() {
  auto mime = std::make_unique<QMimeData>();
  for (const auto& [format, data] : Items_) {
    if (format == CF_BITMAP) {
      mime->setImageData(ImageFromBmp(data));
    } else {
      // QByteArray makes its own copy here, so the published data does not depend on Items_
      // staying unchanged.
      mime->setData(MimeTypeOf(format), QByteArray(reinterpret_cast<const char*>(data.data()),
                                                   static_cast<qsizetype>(data.size())));
    }
  }
  // The clipboard takes ownership of the object, hence release.
  SystemClipboard()->setMimeData(mime.release());
}

std::optional<TClipboardData> TQtClipboardBackend::GetData(TClipboardFormat Format) const {
  const QMimeData* mime = SystemClipboard()->mimeData();
  if (mime == nullptr) return std::nullopt;
  if (Format == CF_BITMAP) {
    const QImage image = ClipboardImage(mime);
    if (image.isNull()) return std::nullopt;
    return BmpFromImage(image);
  }
  const QString type = MimeTypeOf(Format);
  // A missing format gives nullopt, which keeps it distinct from one that is present with no
  // bytes.
  if (!mime->hasFormat(type)) return std::nullopt;
  const QByteArray bytes = mime->data(type);
  return TClipboardData(bytes.begin(), bytes.end());
}

bool TQtClipboardBackend::HasFormat(TClipboardFormat Format) const {
  const QMimeData* mime = SystemClipboard()->mimeData();
  if (mime == nullptr) return false;
  if (Format == CF_BITMAP) return !ClipboardImage(mime).isNull();
  return mime->hasFormat(MimeTypeOf(Format));
}

std::vector<TClipboardFormat> TQtClipboardBackend::Formats() const {
  std::vector<TClipboardFormat> formats;
  const QMimeData* mime = SystemClipboard()->mimeData();
  if (mime == nullptr) return formats;
  // Tested through ClipboardImage, as in HasFormat and GetData, so a bitmap is listed only when it
  // can really be delivered.
  if (!ClipboardImage(mime).isNull()) formats.push_back(CF_BITMAP);
  for (TClipboardFormat format : {CF_TEXT, CF_DIB, CF_PALETTE})
    if (mime->hasFormat(MimeTypeOf(format))) formats.push_back(format);
  // These two types have fixed names, so they are recognised even when another program put them
  // there; registering the name yields the matching format number.
  for (const QString& type : mime->formats()) {
    if (type == QLatin1String("image/gif")) formats.push_back(RegisterClipboardFormat("GIF Image"));
    else if (type == QLatin1String("image/x-pcx")) formats.push_back(RegisterClipboardFormat("PCX Image"));
  }
  // Other registered formats cannot be derived from their MIME type, so the candidates come from
  // Items_. Numbers from 0xC000 are the registered range; find prevents listing GIF or PCX twice,
  // and hasFormat drops entries left in Items_ after another program has replaced the clipboard.
  for (const auto& [format, data] : Items_)
    if (format >= 0xC000 && std::find(formats.begin(), formats.end(), format) == formats.end() &&
        mime->hasFormat(MimeTypeOf(format)))
      formats.push_back(format);
  return formats;
}

}  // namespace colvarin
