// Folders of real picture files for the batch window's tests: bitmaps written
// by our own writer, the other formats made by independent tools from them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "support/TestSupport.h"

namespace colvarin::test {

// A picture with a colour gradient, so that scaling and reduction have work.
inline TBitmap GradientPicture(int W, int H) {
  TBitmap b(W, H, pf24bit);
  for (int y = 0; y < H; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < W; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 255 / std::max(1, W - 1));
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / std::max(1, H - 1));
      row[3 * x + 2] = static_cast<uint8_t>((x + y) * 3);
    }
  }
  return b;
}

inline TBitmap SolidPicture(int W, int H, TColor Color) {
  TBitmap b(W, H, pf24bit);
  b.Canvas().Brush.Color = Color;
  b.Canvas().FillRect(TRect{0, 0, W, H});
  return b;
}

inline std::string Quoted(const std::string& Path) { return "'" + Path + "'"; }

// Writes the picture as FileName in the format its extension names (the
// extension need not match: IMG.001.JPG is a JPEG). Bitmaps are ours; JPEG
// comes from cjpeg, PNG, PCX, Targa and GIF from ImageMagick.
inline void WritePicture(const std::string& FileName, TBitmap Picture, const std::string& Format) {
  if (Format == "bmp") {
    Picture.SaveToFile(FileName);
    return;
  }
  const std::string bmp = FileName + ".source.bmp";
  Picture.SaveToFile(bmp);
  int status = 0;
  if (Format == "jpg")
    status = Run("cjpeg -quality 90 " + Quoted(bmp) + " > " + Quoted(FileName));
  else
    status = Run("convert " + Quoted(bmp) + " " + Format + ":" + Quoted(FileName));
  std::filesystem::remove(bmp);
  ASSERT_EQ(status, 0) << "cannot make " << FileName;
}

inline std::pair<int, int> GIFSize(const std::string& FileName) {
  TGIFImage gif;
  gif.LoadFromFile(FileName);
  return {gif.Width(), gif.Height()};
}

inline bool HaveTools() { return HaveTool("cjpeg") && HaveTool("convert"); }

}  // namespace colvarin::test
