/*
 * Checks the clipboard backend against Qt's real clipboard in both directions: what the backend
 * sets is read through Qt, and what is set through Qt, as another program would, is read through
 * the backend. Bitmaps cross the backend as BMP bytes, which BmpOf writes and FromBmp reads. The
 * clipboard is shared by the whole process, so each test clears or replaces its content before
 * reading it.
 */
#include "ui/QtClipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Picture.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"

namespace colvarin {
namespace {

TClipboardData BmpOf(const TBitmap& Bitmap) {
  TMemoryStream stream;
  WriteBmp(stream, Bitmap);
  return stream.TakeData();
}

// Decoding lets the tests compare pixels and not bytes, since the encoding may differ after a trip
// through a QImage.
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
  // A corner pixel with three different channel values shows up flipped rows as well as swapped
  // red and blue.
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
  // Pixels never set are white, the colour a new bitmap starts with here.
  EXPECT_EQ(read.Pixel(0, 0), clWhite);
}

TEST(QtClipboardTest, RegisteredFormatsTravelBesideTheBitmap) {
  TQtClipboardBackend backend;
  backend.Clear();
  // The format registered under this name is the one Qt sees as image/gif.
  const TClipboardFormat gif = RegisterClipboardFormat("GIF Image");
  const TClipboardData bytes = {'G', 'I', 'F', '8', '9', 'a'};
  backend.SetData(CF_BITMAP, BmpOf(TBitmap(1, 1, pf24bit)));
  // The second SetData has to add to the first and not replace it; both are looked for below.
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
  QGuiApplication::clipboard()->setText(QStringLiteral("du texte"));
  EXPECT_FALSE(backend.HasFormat(CF_BITMAP));
  EXPECT_FALSE(backend.GetData(CF_BITMAP).has_value());

  // Not deleted here, because setMimeData hands ownership to the clipboard.
  auto* empty = new QMimeData;
  // A null image still announces an image type, so the backend has to look at the size and not
  // only at the type.
  empty->setImageData(QImage());
  QGuiApplication::clipboard()->setMimeData(empty);
  EXPECT_FALSE(backend.HasFormat(CF_BITMAP)) << "an announced 0 x 0 image is no picture";

  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(QColor(0, 255, 0));
  QGuiApplication::clipboard()->setImage(picture);
  const std::optional<TClipboardData> data = backend.GetData(CF_BITMAP);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(FromBmp(*data).Pixel(1, 1), RGB(0, 255, 0));
}

TEST(QtClipboardTest, AnotherProgramsPictureWithAlphaIsComposedOntoWhiteAsAnOpenedPngIs) {
  // Transparent black, half-transparent red, a quarter-opaque blue, opaque green.
  QImage picture(4, 1, QImage::Format_ARGB32);
  // Over white, alpha 128 leaves 127 of the background: red becomes (255, 127, 127). Full
  // transparency gives white, although the hidden colour is black.
  picture.setPixelColor(0, 0, QColor(0, 0, 0, 0));
  picture.setPixelColor(1, 0, QColor(255, 0, 0, 128));
  picture.setPixelColor(2, 0, QColor(0, 0, 255, 64));
  picture.setPixelColor(3, 0, QColor(0, 160, 0, 255));
  test::TempDir dir;
  const std::string png = dir.File("alpha.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(png), "PNG"));
  TPicture opened;
  opened.LoadFromFile(png);
  // The reference is the same PNG opened as a picture and drawn on a new bitmap, whose white shows
  // through.
  TBitmap shown(4, 1, pf24bit);
  shown.Canvas().Draw(0, 0, *opened.Graphic());

  // What Qt hands over for another program's image/png.
  QGuiApplication::clipboard()->setImage(QImage(QString::fromStdString(png)));
  TQtClipboardBackend backend;
  const std::optional<TClipboardData> data = backend.GetData(CF_BITMAP);
  ASSERT_TRUE(data.has_value());
  const TBitmap pasted = FromBmp(*data);
  EXPECT_EQ(pasted.Pixel(0, 0), clWhite);
  EXPECT_EQ(pasted.Pixel(1, 0), RGB(255, 127, 127));
  // Comparing each pixel with the reference also holds the rounding of the blue one to that of an
  // opened file.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(pasted.Pixel(x, 0), shown.Pixel(x, 0)) << "pixel " << x;
}

}  // namespace
}  // namespace colvarin
