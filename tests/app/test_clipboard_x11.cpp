// Pictures exchanged with another program through a real X server: the desktop
// program's commands run in clipboard_peer, the other program is xclip.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include "platform/Bitmap.h"
#include "support/TestSupport.h"

namespace colvarin {
namespace {

// Checks the clipboard across processes: a private Xvfb server is started for the test, a peer
// program copies or pastes a picture through it, and xclip plays the other program. SetUp must get
// the display number before anything else runs, because Environment_, built from it, is what
// directs the peer and xclip to that server. In the copy tests Peer_ stays running after
// PeerCopies returns, since an X selection is served by its living owner. Picture_ and Expected
// describe the same pixels.
class X11ClipboardTest : public testing::Test {
protected:
  void SetUp() override {
    COLVARIN_NEED_ORACLES("Xvfb", "xclip");
    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    Server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp")});
    ASSERT_TRUE(Server_.waitForStarted(5000));
    // The number can arrive in pieces, so reading goes on until the newline that ends it. Ten
    // seconds without output end the loop too, and the check after it then fails.
    QByteArray number;
    while (!number.contains('\n') && Server_.waitForReadyRead(10000)) number += Server_.readAllStandardOutput();
    ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display";
    Environment_ = QProcessEnvironment::systemEnvironment();
    // Trimming the line end turns an output of 7 into the display name :7.
    Environment_.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
    // Forces Qt's X11 plugin in the peer, even when the calling environment selects another one
    // such as offscreen.
    Environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Picture_ = Dir.File("peint.bmp");
    // At 7 pixels a row holds 21 bytes, which BMP pads to 24, so a mistake in row padding shows up
    // in the pixel checks.
    TBitmap b(7, 5, pf24bit);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) b.SetPixel(x, y, RGB(static_cast<uint8_t>(30 * x), static_cast<uint8_t>(50 * y), 90));
    b.SaveToFile(Picture_);
  }
  // The peer goes first, while its display still exists. Closing its input comes before killing
  // it: it has five seconds to end by itself.
  void TearDown() override {
    if (Peer_.state() != QProcess::NotRunning) {
      Peer_.closeWriteChannel();
      if (!Peer_.waitForFinished(5000)) Peer_.kill();
    }
    if (Server_.state() != QProcess::NotRunning) {
      Server_.terminate();
      Server_.waitForFinished(5000);
    }
  }

  // Starts the peer in a copy mode and waits until its copy is on the clipboard.
  void PeerCopies(const char* Mode) {
    Peer_.setProcessEnvironment(Environment_);
    Peer_.start(QStringLiteral(COLVARIN_CLIPBOARD_PEER), {QString::fromLatin1(Mode), QString::fromStdString(Picture_)});
    ASSERT_TRUE(Peer_.waitForReadyRead(20000)) << Peer_.readAllStandardError().toStdString();
    ASSERT_EQ(Peer_.readLine().trimmed(), QByteArray("ready"));
  }
  // Runs xclip on the clipboard selection; returns what it printed.
  QByteArray Xclip(const QStringList& Arguments, int* Status = nullptr) {
    QProcess xclip;
    xclip.setProcessEnvironment(Environment_);
    // xclip works on the primary selection unless told otherwise, so the clipboard is named here.
    xclip.start(QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")} + Arguments);
    EXPECT_TRUE(xclip.waitForFinished(20000));
    if (Status != nullptr) *Status = xclip.exitCode();
    return xclip.readAllStandardOutput();
  }
  // Repeats the formula SetUp paints with and must change with it: pixel (6, 4) is (180, 200, 90).
  QColor Expected(int X, int Y) const { return QColor(30 * X, 50 * Y, 90); }

  test::TempDir Dir;
  std::string Picture_;
  QProcess Server_, Peer_;
  QProcessEnvironment Environment_;
};

TEST_F(X11ClipboardTest, AnotherProgramReadsTheCopiedPictureAsPngAndBmp) {
  PeerCopies("copy");
  const QByteArray targets = Xclip({QStringLiteral("-t"), QStringLiteral("TARGETS"), QStringLiteral("-o")});
  EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
  EXPECT_TRUE(targets.contains("image/bmp")) << targets.toStdString();
  for (const char* type : {"image/png", "image/bmp"}) {
    const QByteArray bytes = Xclip({QStringLiteral("-t"), QString::fromLatin1(type), QStringLiteral("-o")});
    const QImage image = QImage::fromData(bytes);
    // A failed decode gives a null image of size 0 x 0, so this stops before any pixel is read.
    ASSERT_EQ(image.size(), QSize(7, 5)) << type;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(image.pixelColor(x, y), Expected(x, y)) << type << " at " << x << "," << y;
  }
}

TEST_F(X11ClipboardTest, AnotherProgramReadsTheConvertedResultAsAGifFile) {
  PeerCopies("copy-gif");
  const QByteArray gif = Xclip({QStringLiteral("-t"), QStringLiteral("image/gif"), QStringLiteral("-o")});
  ASSERT_TRUE(gif.startsWith("GIF89a") || gif.startsWith("GIF87a")) << gif.left(16).toHex().toStdString();
  const QImage decoded = QImage::fromData(Xclip({QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")}));
  EXPECT_EQ(decoded.size(), QSize(7, 5)) << "the rendered bitmap travels beside the file";
}

TEST_F(X11ClipboardTest, APngOfferedByAnotherProgramIsPasted) {
  QImage image(6, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) image.setPixelColor(x, y, QColor(40 * x, 60 * y, 200));
  const std::string png = Dir.File("offert.png");
  ASSERT_TRUE(image.save(QString::fromStdString(png)));
  // xclip keeps serving the selection in the background until another owner takes it.
  int status = -1;
  Xclip({QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-i"), QString::fromStdString(png)}, &status);
  ASSERT_EQ(status, 0);

  // Pasting is a one-shot run: this peer is awaited to its end, not to a ready line, and leaves
  // its result in a BMP file.
  QProcess paste;
  paste.setProcessEnvironment(Environment_);
  const std::string out = Dir.File("colle.bmp");
  paste.start(QStringLiteral(COLVARIN_CLIPBOARD_PEER), {QStringLiteral("paste"), QString::fromStdString(out)});
  ASSERT_TRUE(paste.waitForFinished(20000));
  ASSERT_EQ(paste.exitCode(), 0) << paste.readAllStandardError().toStdString();
  TBitmap pasted;
  pasted.LoadFromFile(out);
  ASSERT_EQ(pasted.Width(), 6);
  ASSERT_EQ(pasted.Height(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(pasted.Pixel(x, y), RGB(40 * x, 60 * y, 200)) << x << "," << y;
}

}  // namespace
}  // namespace colvarin
