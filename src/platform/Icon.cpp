#include "platform/Icon.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"

namespace colvarin {

namespace {

constexpr int64_t kDirectoryBytes = 6;
constexpr int64_t kEntryBytes = 16;
constexpr int64_t kInfoHeaderBytes = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

uint16_t Word(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t DWord(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void PutWord(std::vector<uint8_t>& Out, uint32_t V) {
  Out.push_back(static_cast<uint8_t>(V));
  Out.push_back(static_cast<uint8_t>(V >> 8));
}
void PutDWord(std::vector<uint8_t>& Out, uint32_t V) {
  PutWord(Out, V & 0xFFFF);
  PutWord(Out, V >> 16);
}

[[noreturn]] void InvalidIcon() { throw EInvalidGraphic(SInvalidIcon); }

// One image of the directory, checked against the bytes the file holds.
struct IconImage {
  int64_t Offset = 0;
  int64_t Size = 0;
  int Width = 0;
  int Height = 0;  // of the picture: half the DIB's height
  int BitCount = 0;
  int64_t MaskOffset = 0;  // from the DIB's start
};

// Where the AND mask starts after the information header, colour table and XOR rows; none when
// the DIB cannot be an icon image or its parts do not fit its size.
std::optional<IconImage> ParseDib(std::span<const uint8_t> Dib, int64_t Offset) {
  if (static_cast<int64_t>(Dib.size()) < kInfoHeaderBytes) return std::nullopt;
  const uint32_t headerSize = DWord(Dib, 0);
  const auto width = static_cast<int32_t>(DWord(Dib, 4));
  const auto fullHeight = static_cast<int32_t>(DWord(Dib, 8));
  const int bitCount = Word(Dib, 14);
  const uint32_t compression = DWord(Dib, 16);
  const uint32_t colorsUsed = DWord(Dib, 32);
  if (headerSize < kInfoHeaderBytes || headerSize > Dib.size()) return std::nullopt;
  if (width <= 0 || fullHeight < 2 || width > 32768 || fullHeight > 65536) return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return std::nullopt;
  const bool bitfields = compression == kBiBitfields && (bitCount == 16 || bitCount == 32);
  if (compression != kBiRgb && !bitfields) return std::nullopt;
  if (bitCount <= 8 && colorsUsed > (1u << bitCount)) return std::nullopt;
  if (colorsUsed > 256) return std::nullopt;

  const int height = fullHeight / 2;
  int64_t tableBytes = int64_t{colorsUsed != 0 ? colorsUsed : (bitCount <= 8 ? 1u << bitCount : 0u)} * 4;
  if (bitfields && headerSize == kInfoHeaderBytes) tableBytes += 12;
  const int64_t xorBytes = AlignedBytes(width, bitCount, 32) * height;
  const int64_t andBytes = AlignedBytes(width, 1, 32) * height;
  const int64_t maskOffset = int64_t{headerSize} + tableBytes + xorBytes;
  if (maskOffset + andBytes > static_cast<int64_t>(Dib.size())) return std::nullopt;
  return IconImage{Offset, static_cast<int64_t>(Dib.size()), width, height, bitCount, maskOffset};
}

bool IsPng(std::span<const uint8_t> Image) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return Image.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), Image.begin());
}

TPalette BlackWhite() { return TPalette({{0, 0, 0, 0}, {255, 255, 255, 0}}); }

// The AND mask, rows stored bottom-up; a 32-bit image that uses its alpha channel is
// also transparent where alpha is below half, since many such files leave the mask clear.
std::unique_ptr<TBitmap> ReadMask(std::span<const uint8_t> Dib, const IconImage& Image, const TBitmap& Color) {
  auto mask = std::make_unique<TBitmap>(Image.Width, Image.Height, pf1bit);
  const TPalette palette = BlackWhite();
  mask->SetPalette(&palette);
  const int64_t fileRow = AlignedBytes(Image.Width, 1, 32);
  const size_t copy = static_cast<size_t>(std::min(fileRow, mask->RowBytes()));
  for (int y = 0; y < Image.Height; ++y) {
    const uint8_t* src = Dib.data() + Image.MaskOffset + fileRow * (Image.Height - 1 - y);
    std::memcpy(mask->ScanLine(y), src, copy);
  }

  if (Color.PixelFormat() == pf32bit) {
    bool alphaUsed = false;
    for (int y = 0; y < Image.Height && !alphaUsed; ++y) {
      const uint8_t* row = Color.ScanLine(y);
      for (int x = 0; x < Image.Width; ++x)
        if (row[x * 4 + 3] != 0) {
          alphaUsed = true;
          break;
        }
    }
    if (alphaUsed)
      for (int y = 0; y < Image.Height; ++y) {
        const uint8_t* row = Color.ScanLine(y);
        uint8_t* bits = mask->ScanLine(y);
        for (int x = 0; x < Image.Width; ++x)
          if (row[x * 4 + 3] < 128) bits[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
  }
  return mask;
}

}  // namespace

TIcon::TIcon() : Color_(std::make_unique<TBitmap>()), Mask_(std::make_unique<TBitmap>()) {}
TIcon::~TIcon() = default;

int TIcon::GetWidth() const { return Color_->Width(); }
int TIcon::GetHeight() const { return Color_->Height(); }
bool TIcon::GetEmpty() const { return Color_->Empty(); }

void TIcon::SetWidth(int) { throw EInvalidGraphicOperation(SChangeIconSize); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation(SChangeIconSize); }

void TIcon::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (Empty()) return;
  Canvas.StretchBlt(Rect, *Color_, Bounds(0, 0, Color_->Width(), Color_->Height()), cmSrcCopy, Mask_.get());
}

void TIcon::LoadFromStream(TStream& Stream) {
  const int64_t start = Stream.Position();
  const int64_t available = Stream.Remaining();
  if (available < kDirectoryBytes) InvalidIcon();
  uint8_t directory[kDirectoryBytes];
  Stream.ReadBuffer(directory, kDirectoryBytes);
  const std::span<const uint8_t> dir(directory);
  const int count = Word(dir, 4);
  if (Word(dir, 0) != 0 || Word(dir, 2) != 1 || count == 0) InvalidIcon();
  const int64_t entriesEnd = kDirectoryBytes + kEntryBytes * count;
  if (entriesEnd > available) InvalidIcon();
  std::vector<uint8_t> entries(static_cast<size_t>(kEntryBytes * count));
  Stream.ReadBuffer(entries.data(), static_cast<int64_t>(entries.size()));

  // The images lie after the directory; read up to the end of the last one.
  int64_t end = entriesEnd;
  for (int i = 0; i < count; ++i) {
    const int64_t size = DWord(entries, i * kEntryBytes + 8);
    const int64_t offset = DWord(entries, i * kEntryBytes + 12);
    if (offset >= entriesEnd && offset + size <= available) end = std::max(end, offset + size);
  }
  std::vector<uint8_t> file;
  try {
    file.resize(static_cast<size_t>(end));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  }
  Stream.SetPosition(start);
  Stream.ReadBuffer(file.data(), end);

  // PNG-compressed images are passed over; a file holding nothing else is refused.
  std::optional<IconImage> best;
  bool sawPng = false;
  for (int i = 0; i < count; ++i) {
    const int64_t size = DWord(entries, i * kEntryBytes + 8);
    const int64_t offset = DWord(entries, i * kEntryBytes + 12);
    if (offset < entriesEnd || offset + size > end) continue;
    const std::span<const uint8_t> image(file.data() + offset, static_cast<size_t>(size));
    if (IsPng(image)) {
      sawPng = true;
      continue;
    }
    const std::optional<IconImage> candidate = ParseDib(image, offset);
    if (!candidate) continue;
    const auto area = [](const IconImage& m) { return int64_t{m.Width} * m.Height; };
    if (!best || area(*candidate) > area(*best) ||
        (area(*candidate) == area(*best) && candidate->BitCount > best->BitCount))
      best = candidate;
  }
  if (!best) {
    if (sawPng) throw EInvalidGraphic("Les icônes compressées en PNG ne sont pas prises en charge");
    InvalidIcon();
  }

  const std::span<const uint8_t> dib(file.data() + best->Offset, static_cast<size_t>(best->Size));
  auto color = std::make_unique<TBitmap>();
  {
    TSpanStream dibStream(dib);
    ReadDib(dibStream, best->Size, *color, best->Height);
  }
  if (color->Width() != best->Width || color->Height() != best->Height) InvalidIcon();
  std::unique_ptr<TBitmap> mask = ReadMask(dib, *best, *color);
  Stream.SetPosition(start + end);

  Color_ = std::move(color);
  Mask_ = std::move(mask);
  Changed();
}

void TIcon::SaveToStream(TStream& Stream) {
  if (Empty()) return;
  const TBitmap* color = Color_.get();
  TBitmap widened;
  int bits = color->BitCount();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    ConvertPixelFormat(*color, widened, pf24bit);
    color = &widened;
    bits = 24;
  }
  const int width = color->Width();
  const int height = color->Height();
  const int tableCount = bits <= 8 ? 1 << bits : 0;
  const int64_t xorRow = AlignedBytes(width, bits, 32);
  const int64_t andRow = AlignedBytes(width, 1, 32);
  const int64_t imageBytes = kInfoHeaderBytes + tableCount * 4 + (xorRow + andRow) * height;

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(kDirectoryBytes + kEntryBytes + imageBytes));
  PutWord(out, 0);
  PutWord(out, 1);
  PutWord(out, 1);
  out.push_back(static_cast<uint8_t>(width < 256 ? width : 0));
  out.push_back(static_cast<uint8_t>(height < 256 ? height : 0));
  out.push_back(static_cast<uint8_t>(tableCount < 256 ? tableCount : 0));
  out.push_back(0);
  PutWord(out, 1);
  PutWord(out, static_cast<uint32_t>(bits));
  PutDWord(out, static_cast<uint32_t>(imageBytes));
  PutDWord(out, static_cast<uint32_t>(kDirectoryBytes + kEntryBytes));

  PutDWord(out, kInfoHeaderBytes);
  PutDWord(out, static_cast<uint32_t>(width));
  PutDWord(out, static_cast<uint32_t>(height * 2));
  PutWord(out, 1);
  PutWord(out, static_cast<uint32_t>(bits));
  PutDWord(out, kBiRgb);
  PutDWord(out, static_cast<uint32_t>((xorRow + andRow) * height));
  PutDWord(out, 0);
  PutDWord(out, 0);
  PutDWord(out, 0);
  PutDWord(out, 0);

  const TPalette* palette = color->GetPalette();
  for (int i = 0; i < tableCount; ++i) {
    const TPaletteEntry e = palette && i < palette->Count() ? (*palette)[i] : TPaletteEntry{};
    out.insert(out.end(), {e.peBlue, e.peGreen, e.peRed, 0});
  }
  auto putRows = [&](const TBitmap& Bitmap, int64_t FileRow) {
    const size_t copy = static_cast<size_t>(std::min(FileRow, Bitmap.RowBytes()));
    for (int y = height - 1; y >= 0; --y) {
      const uint8_t* row = Bitmap.ScanLine(y);
      out.insert(out.end(), row, row + copy);
      out.resize(out.size() + static_cast<size_t>(FileRow) - copy, 0);
    }
  };
  putRows(*color, xorRow);
  putRows(*Mask_, andRow);
  Stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void TIcon::Assign(const TPersistent* Source) {
  if (const auto* icon = dynamic_cast<const TIcon*>(Source)) {
    if (icon == this) return;
    auto color = std::make_unique<TBitmap>();
    auto mask = std::make_unique<TBitmap>();
    color->Assign(icon->Color_.get());
    mask->Assign(icon->Mask_.get());
    Color_ = std::move(color);
    Mask_ = std::move(mask);
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TIcon::AssignTo(TPersistent* Dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    bitmap->Assign(Color_.get());
    return;
  }
  TGraphic::AssignTo(Dest);
}

bool GetIconInfo(const TIcon& Icon, TIconInfo& Info) {
  if (Icon.Empty()) {
    Info = {};
    return false;
  }
  Info = {&Icon.ColorImage(), &Icon.AndMask()};
  return true;
}

}  // namespace colvarin
