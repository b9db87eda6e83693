// Metafiles exported by another program, drawn by the player and compared with that
// program's own rendering of the same drawing. The drawings differ where fonts,
// curve rasterisation and antialiasing (the reference's, not ours) differ, so the
// comparison is a measured figure: PSNR over the picture and the share of pixels
// that differ by more than a third of the range.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

#include "platform/Canvas.h"
#include "platform/Stream.h"
#include "render/MetafileBytes.h"
#include "support/TestSupport.h"

using namespace colvarin;
using namespace colvarin::test;

namespace {

struct Difference {
  double Psnr = 0;
  double FarRatio = 0;  // pixels with a channel off by more than 85
};

Difference Compare(const TBitmap& Drawn, const QImage& Reference) {
  double squares = 0;
  int far = 0;
  for (int y = 0; y < Drawn.Height(); ++y)
    for (int x = 0; x < Drawn.Width(); ++x) {
      const TColor c = Drawn.Pixel(x, y);
      const QRgb r = Reference.pixel(x, y);
      const int d[3] = {int(GetRValue(c)) - qRed(r), int(GetGValue(c)) - qGreen(r), int(GetBValue(c)) - qBlue(r)};
      bool isFar = false;
      for (int v : d) {
        squares += v * v;
        isFar = isFar || std::abs(v) > 85;
      }
      far += isFar;
    }
  const double pixels = double(Drawn.Width()) * Drawn.Height();
  const double mse = squares / (3 * pixels);
  return {mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse), far / pixels};
}

}  // namespace

TEST(ExportedMetafiles, DrawCloseToTheExportingProgramsOwnRendering) {
  const QImage reference = QImage(QString::fromStdString(FixturePath("metafile/drawing.png"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(reference.isNull());
  // The reference is antialiased and samples half a pixel off the metafile's own rounding, so
  // every edge differs a little. Measured when the files were added: EMF 18.7 dB with 3.6 % of
  // pixels far off, WMF 17.6 dB with 4.2 %; the same drawings moved by one pixel score 14.6 to
  // 15.1 dB and a blank picture 7.3 dB, so the bounds below catch a misplaced or missing shape.
  const struct {
    const char* File;
    double MinPsnr;
    double MaxFarRatio;
  } cases[] = {
      {"metafile/drawing.emf", 17.5, 0.05},
      {"metafile/drawing.wmf", 16.8, 0.05},
  };
  for (const auto& c : cases) {
    const auto metafile = LoadMetafile(ReadFileBytes(FixturePath(c.File)));
    ASSERT_EQ(metafile->Width(), reference.width()) << c.File;
    ASSERT_EQ(metafile->Height(), reference.height()) << c.File;
    const TBitmap drawn = DrawOnWhite(*metafile);
    const Difference d = Compare(drawn, reference);
    std::printf("%s: PSNR %.1f dB, %.2f %% of pixels far off\n", c.File, d.Psnr, 100 * d.FarRatio);
    EXPECT_GE(d.Psnr, c.MinPsnr) << c.File;
    EXPECT_LE(d.FarRatio, c.MaxFarRatio) << c.File;
  }
}

TEST(ExportedMetafiles, DrawnOnWhiteAndOnBlackTheyCoverTheSamePixels) {
  // The GIF import finds what a metafile paints by drawing it on white and on black:
  // without antialiasing every pixel is either the same on both or left as it was.
  for (const char* file : {"metafile/drawing.emf", "metafile/drawing.wmf"}) {
    const auto metafile = LoadMetafile(ReadFileBytes(FixturePath(file)));
    const TBitmap onWhite = DrawOnWhite(*metafile);
    TBitmap onBlack(metafile->Width(), metafile->Height(), pf24bit);
    onBlack.Canvas().Brush.Color = clBlack;
    onBlack.Canvas().FillRect(Rect(0, 0, onBlack.Width(), onBlack.Height()));
    onBlack.Canvas().Draw(0, 0, *metafile);
    int painted = 0, mixed = 0;
    for (int y = 0; y < onWhite.Height(); ++y)
      for (int x = 0; x < onWhite.Width(); ++x) {
        const TColor w = onWhite.Pixel(x, y), b = onBlack.Pixel(x, y);
        if (w == b)
          ++painted;
        else if (!(w == clWhite && b == clBlack))
          ++mixed;
      }
    EXPECT_EQ(mixed, 0) << file;
    EXPECT_GT(painted, 3000) << file;
  }
}
