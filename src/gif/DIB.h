// Row access to platform bitmaps: a reader over an existing bitmap in a chosen
// pixel format, and a writer that builds a bitmap row by row and hands its
// pixels to the target bitmap when it is committed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Palette.h"
#include "platform/Types.h"

namespace colvarin {

// Bytes of a row of Count pixels padded to a multiple of Alignment bits.
int AlignedRowBytes(int Count, int BitsPerPixel, int Alignment);
// Smallest n >= 1 with 2^n >= Colors; 0 for no colours.
int BitsForColorCount(int Colors);
// The colour table of an 8-bit picture the writer builds on Palette (may be none):
// 256 entries, the palette's first without their flags, black after.
TPalette EightBitColorTable(const TPalette* Palette);

class TDIB : public TObject {
public:
  TDIB(TBitmap& Bitmap, TPixelFormat PixelFormat) : Bitmap_(&Bitmap), PixelFormat_(PixelFormat) {}
  std::string ClassName() const override { return "TDIB"; }
  // Address of one pixel row; row 0 is the top row.
  virtual uint8_t* ScanLine(int Row) = 0;
  TBitmap& Bitmap() const { return *Bitmap_; }
  TPixelFormat PixelFormat() const { return PixelFormat_; }

protected:
  TBitmap* Bitmap_;
  TPixelFormat PixelFormat_;
};

// Converts the bitmap to the pixel format in place (it stays converted) and
// hands out the bitmap's own rows.
class TDIBReader : public TDIB {
public:
  TDIBReader(TBitmap& Bitmap, TPixelFormat PixelFormat);
  std::string ClassName() const override { return "TDIBReader"; }
  uint8_t* ScanLine(int Row) override { return Bitmap_->ScanLine(Row); }
};

// Builds an 8- or 24-bit picture row by row. The target bitmap receives it
// only when the writer is committed (explicitly or at destruction); a writer
// whose rows were never asked for leaves the target as it was.
class TDIBWriter : public TDIB {
public:
  // Palette (may be none) fills the 8-bit colour table; it must outlive the writer.
  TDIBWriter(TBitmap& Bitmap, const TPalette* Palette, int Height, int Width, TPixelFormat PixelFormat);
  ~TDIBWriter() override;
  TDIBWriter(const TDIBWriter&) = delete;
  TDIBWriter& operator=(const TDIBWriter&) = delete;
  std::string ClassName() const override { return "TDIBWriter"; }

  uint8_t* ScanLine(int Row) override;
  // Loads the picture into the target bitmap and releases the DIB; errors pass on.
  void Commit();

  int Width() const { return Width_; }
  int Height() const { return Height_; }
  int RowBytes() const { return RowBytes_; }

private:
  void AllocateDIB();
  void EnsureDIB();
  void ReleaseDIB();
  void CommitToBitmap();
  int BitCount() const { return PixelFormat_ == pf8bit ? 8 : 24; }

  const TPalette* Palette_;
  int Height_;
  int Width_;
  int RowBytes_ = 0;
  // The picture being built, handed over whole (no copy) when committed.
  TBitmap Built_;
  bool Allocated_ = false;
};

}  // namespace colvarin
