/*
 * Checks the exchange between the program's clipboard formats and Qt's clipboard. Bitmaps go in
 * and come out as BMP bytes, while other programs see an ordinary image. Each test looks from both
 * sides: what the backend sets is read through Qt, and what Qt is given is asked of the backend.
 * The clipboard is shared by all tests, so each one first clears or replaces its content.
 */
#include "ui/QtClipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/Bitmap.h"
#include "platform/Stream.h"

namespace colvarin {
namespace {

TClipboardData BmpOf(const TBitmap& Bitmap) {
  TMemoryStream stream;
  WriteBmp(stream, Bitmap);
  return stream.TakeData();
}

// Reads the bytes back into pixels, the reverse of BmpOf, so tests compare colours and not
// encodings.
TBitmap FromBmp(const TClipboardData& Data) {
  TSpanStream stream(Data);
  TBitmap bitmap;
  ReadBmp(stream, bitmap);
  return bitmap;
}

TEST(QtClipboardTest, BitmapTravelsAsAnImage) {
  TQtClipboardBackend backend;
  backend.Clear();
  TBitmap bitmap(3, 2, pf24bit);
  // Three different channel values in the last column of the bottom row would reveal swapped
  // colours or flipped rows.
  bitmap.SetPixel(2, 1, RGB(10, 20, 30));
  backend.SetData(CF_BITMAP, BmpOf(bitmap));

  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_EQ(image.size(), QSize(3, 2));
  EXPECT_EQ(image.pixelColor(2, 1), QColor(10, 20, 30));

  EXPECT_TRUE(backend.HasFormat(CF_BITMAP));
  const std::optional<TClipboardData> back = backend.GetData(CF_BITMAP);
  ASSERT_TRUE(back.has_value());
  const TBitmap read = FromBmp(*back);
  EXPECT_EQ(read.Width(), 3);
  EXPECT_EQ(read.Pixel(2, 1), RGB(10, 20, 30));
  // A pixel nobody set comes back white, as a new bitmap starts out.
  EXPECT_EQ(read.Pixel(0, 0), clWhite);
}

TEST(QtClipboardTest, RegisteredFormatsTravelBesideTheBitmap) {
  TQtClipboardBackend backend;
  backend.Clear();
  const TClipboardFormat gif = RegisterClipboardFormat("GIF Image");
  const TClipboardData bytes = {'G', 'I', 'F', '8', '9', 'a'};
  backend.SetData(CF_BITMAP, BmpOf(TBitmap(1, 1, pf24bit)));
  // The second format must join the first: replacing the clipboard content here would lose the
  // bitmap.
  backend.SetData(gif, bytes);

  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(mime->data(QStringLiteral("image/gif")), QByteArray("GIF89a"));
  EXPECT_TRUE(mime->hasImage()) << "the bitmap is still there";
  EXPECT_EQ(backend.GetData(gif), bytes);
  const std::vector<TClipboardFormat> formats = backend.Formats();
  EXPECT_NE(std::find(formats.begin(), formats.end(), CF_BITMAP), formats.end());
  EXPECT_NE(std::find(formats.begin(), formats.end(), gif), formats.end());

  backend.Clear();
  EXPECT_FALSE(backend.HasFormat(CF_BITMAP));
  EXPECT_FALSE(backend.HasFormat(gif));
  EXPECT_FALSE(backend.GetData(gif).has_value());
}

TEST(QtClipboardTest, ForeignContentWithoutAPictureOffersNoBitmap) {
  TQtClipboardBackend backend;
  // Written through Qt directly, as content from another program would be.
  QGuiApplication::clipboard()->setText(QStringLiteral("du texte"));
  EXPECT_FALSE(backend.HasFormat(CF_BITMAP));
  EXPECT_FALSE(backend.GetData(CF_BITMAP).has_value());

  auto* empty = new QMimeData;
  empty->setImageData(QImage());
  // The clipboard takes ownership of the object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(empty);
  EXPECT_FALSE(backend.HasFormat(CF_BITMAP)) << "an announced 0 x 0 image is no picture";

  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(QColor(0, 255, 0));
  QGuiApplication::clipboard()->setImage(picture);
  // This image never passed through SetData, so the backend has to make the BMP bytes itself.
  const std::optional<TClipboardData> data = backend.GetData(CF_BITMAP);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(FromBmp(*data).Pixel(1, 1), RGB(0, 255, 0));
}

}  // namespace
}  // namespace colvarin
