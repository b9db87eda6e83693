#include "gif/DIB.h"

#include <algorithm>

#include "gif/GIFException.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

namespace {
constexpr const char* kNoMemory = "Failed to allocate memory for GIF DIB";
}  // namespace

int AlignedRowBytes(int Count, int BitsPerPixel, int Alignment) {
  return static_cast<int>(AlignedBytes(Count, BitsPerPixel, Alignment));
}

int BitsForColorCount(int Colors) {
  if (Colors <= 0) return 0;
  int n = 1;
  while ((1 << n) < Colors && n < 30) ++n;
  return n;
}

TPalette EightBitColorTable(const TPalette* Palette) {
  std::vector<TPaletteEntry> entries(256);
  const int n = Palette != nullptr ? std::min(Palette->Count(), 256) : 0;
  for (int i = 0; i < n; ++i) {
    const TPaletteEntry& e = (*Palette)[i];
    entries[static_cast<size_t>(i)] = {e.peRed, e.peGreen, e.peBlue, 0};
  }
  return TPalette(std::move(entries));
}

TDIBReader::TDIBReader(TBitmap& Bitmap, TPixelFormat PixelFormat) : TDIB(Bitmap, PixelFormat) {
  Bitmap.SetPixelFormat(PixelFormat);
}

TDIBWriter::TDIBWriter(TBitmap& Bitmap, const TPalette* Palette, int Height, int Width,
                       TPixelFormat PixelFormat)
    : TDIB(Bitmap, PixelFormat), Palette_(Palette), Height_(Height), Width_(Width) {
  if (PixelFormat != pf8bit && PixelFormat != pf24bit) throw GIFException("Unsupported PixelFormat");
  // A negative size would describe no picture either.
  if (Width <= 0 || Height <= 0) throw GIFException("Invalid image dimensions");
}

TDIBWriter::~TDIBWriter() {
  // A writer dropped while an exception unwinds must not throw again.
  try {
    CommitToBitmap();
  } catch (...) {
  }
  ReleaseDIB();
}

void TDIBWriter::Commit() {
  CommitToBitmap();
  ReleaseDIB();
}

void TDIBWriter::AllocateDIB() {
  ReleaseDIB();
  // The committed bitmap is what the BMP of these rows used to load as: a colour table of
  // 256 entries (the palette's first, the flags dropped, black after), zeroed pixels and
  // padding, and a picture that would fit in memory as 24 bits.
  const int64_t rowBytes = AlignedRowBytes(Width_, BitCount(), 32);
  if (!MulWithin(rowBytes, int64_t{Height_}, kMaxBitmapBytes) ||
      !MulWithin(AlignedBytes(Width_, 24, 32), int64_t{Height_}, kMaxBitmapBytes))
    throw EOutOfMemory(kNoMemory);
  TBitmap built(0, 0, PixelFormat_);
  if (PixelFormat_ == pf8bit) {
    const TPalette table = EightBitColorTable(Palette_);
    built.SetPalette(&table);
  }
  TranslateOutOfMemory([&] { built.SetSize(Width_, Height_); }, kNoMemory);
  const std::span<uint8_t> bits = built.Bits();
  std::fill(bits.begin(), bits.end(), uint8_t{0});
  Built_ = std::move(built);
  RowBytes_ = static_cast<int>(rowBytes);
  Allocated_ = true;
}

void TDIBWriter::EnsureDIB() {
  if (!Allocated_) AllocateDIB();
}

void TDIBWriter::ReleaseDIB() {
  Built_.FreeImage();
  Allocated_ = false;
}

uint8_t* TDIBWriter::ScanLine(int Row) {
  EnsureDIB();
  if (Row < 0 || Row >= Height_) throw EInvalidGraphicOperation(SScanLine);
  return Built_.ScanLine(Row);
}

void TDIBWriter::CommitToBitmap() {
  if (!Allocated_) return;
  Allocated_ = false;
  Bitmap_->TakeFrom(std::move(Built_));
  Bitmap_->SetPaletteModified(Bitmap_->GetPalette() != nullptr);
}

}  // namespace colvarin
