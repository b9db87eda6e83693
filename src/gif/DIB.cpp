#include "gif/DIB.h"

#include <algorithm>
#include <new>

#include "gif/GIFException.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"

namespace colvarin {

namespace {
constexpr size_t kFileHeaderSize = 14;

void PutWord(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutDWord(uint8_t* p, uint32_t v) {
  PutWord(p, v & 0xFFFF);
  PutWord(p + 2, v >> 16);
}
}  // namespace

int AlignedRowBytes(int Count, int BitsPerPixel, int Alignment) {
  const int64_t bits = static_cast<int64_t>(Count) * BitsPerPixel;
  return static_cast<int>(((bits + Alignment - 1) & ~static_cast<int64_t>(Alignment - 1)) >> 3);
}

int BitsForColorCount(int Colors) {
  if (Colors <= 0) return 0;
  int n = 1;
  while ((1 << n) < Colors && n < 30) ++n;
  return n;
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
  const int64_t rowBytes = AlignedRowBytes(Width_, BitCount(), 32);
  const int64_t height = Height_;
  const size_t header = HeaderSize();
  if (rowBytes * height > kMaxBitmapBytes)
    throw EOutOfMemory("Failed to allocate memory for GIF DIB");
  const size_t pixels = static_cast<size_t>(rowBytes * height);
  try {
    File_.assign(kFileHeaderSize + header + pixels, 0);
  } catch (const std::bad_alloc&) {
    ReleaseDIB();
    throw EOutOfMemory("Failed to allocate memory for GIF DIB");
  }
  RowBytes_ = static_cast<int>(rowBytes);

  uint8_t* f = File_.data();
  PutWord(f, 0x4D42);
  PutDWord(f + 2, static_cast<uint32_t>(File_.size()));
  PutDWord(f + 10, static_cast<uint32_t>(kFileHeaderSize + header));

  uint8_t* info = f + kFileHeaderSize;
  PutDWord(info, 40);
  PutDWord(info + 4, static_cast<uint32_t>(Width_));
  PutDWord(info + 8, static_cast<uint32_t>(Height_));  // positive: rows stored bottom-up
  PutWord(info + 12, 1);
  PutWord(info + 14, static_cast<uint32_t>(BitCount()));
  if (PixelFormat_ == pf8bit) {
    int n = 0;
    if (Palette_ != nullptr && Palette_->Count() > 0) {
      n = std::min(Palette_->Count(), 256);
      uint8_t* table = info + 40;
      for (int i = 0; i < n; ++i) {
        const TPaletteEntry& e = (*Palette_)[i];
        table[i * 4 + 0] = e.peBlue;
        table[i * 4 + 1] = e.peGreen;
        table[i * 4 + 2] = e.peRed;
      }
    }
    PutDWord(info + 32, 256);
    PutDWord(info + 36, static_cast<uint32_t>(n));
  }
  Pixels_ = f + kFileHeaderSize + header;
}

void TDIBWriter::EnsureDIB() {
  if (Pixels_ == nullptr) AllocateDIB();
}

void TDIBWriter::ReleaseDIB() {
  std::vector<uint8_t>().swap(File_);
  Pixels_ = nullptr;
}

uint8_t* TDIBWriter::ScanLine(int Row) {
  EnsureDIB();
  if (Pixels_ == nullptr) throw GIFException("Image has no DIB");
  if (Row < 0 || Row >= Height_) throw EInvalidGraphicOperation(SScanLine);
  return Pixels_ + static_cast<size_t>(Height_ - 1 - Row) * static_cast<size_t>(RowBytes_);
}

void TDIBWriter::CommitToBitmap() {
  if (Pixels_ == nullptr) return;
  Pixels_ = nullptr;
  TMemoryStream stream(std::move(File_));
  File_.clear();
  Bitmap_->LoadFromStream(stream);
}

}  // namespace colvarin
