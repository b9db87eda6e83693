#include "gif/DIB.h"

#include <algorithm>

#include "gif/GIFException.h"
#include "platform/ByteOrder.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"
#include "platform/Stream.h"

namespace colvarin {

namespace {
constexpr size_t kFileHeaderSize = 14;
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
  const auto pixelBytes = MulWithin(rowBytes, height, kMaxBitmapBytes);
  if (!pixelBytes) throw EOutOfMemory(kNoMemory);
  const size_t pixels = static_cast<size_t>(*pixelBytes);
  TranslateOutOfMemory([&] { File_.assign(kFileHeaderSize + header + pixels, 0); }, kNoMemory);
  RowBytes_ = static_cast<int>(rowBytes);

  const std::span<uint8_t> f = File_;
  StoreLE16(f, 0, 0x4D42);
  StoreLE32(f, 2, static_cast<uint32_t>(File_.size()));
  StoreLE32(f, 10, static_cast<uint32_t>(kFileHeaderSize + header));

  const std::span<uint8_t> info = f.subspan(kFileHeaderSize);
  StoreLE32(info, 0, 40);
  StoreLE32(info, 4, static_cast<uint32_t>(Width_));
  StoreLE32(info, 8, static_cast<uint32_t>(Height_));  // positive: rows stored bottom-up
  StoreLE16(info, 12, 1);
  StoreLE16(info, 14, static_cast<uint16_t>(BitCount()));
  if (PixelFormat_ == pf8bit) {
    int n = 0;
    if (Palette_ != nullptr && Palette_->Count() > 0) {
      n = std::min(Palette_->Count(), 256);
      const std::span<uint8_t> table = info.subspan(40);
      for (int i = 0; i < n; ++i) {
        const TPaletteEntry& e = (*Palette_)[i];
        table[i * 4 + 0] = e.peBlue;
        table[i * 4 + 1] = e.peGreen;
        table[i * 4 + 2] = e.peRed;
      }
    }
    StoreLE32(info, 32, 256);
    StoreLE32(info, 36, static_cast<uint32_t>(n));
  }
  Pixels_ = f.subspan(kFileHeaderSize + header).data();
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
