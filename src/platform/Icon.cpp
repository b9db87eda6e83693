/*
 * Reads, draws and writes icon files, holding an icon as a colour bitmap and a 1-bit mask of the
 * same size. Loading and measuring share ChooseImage, which buffers the file, checks each
 * directory entry and picks one image. That image then goes through the DIB path or the installed
 * PNG decoder, and both end in a colour bitmap and a mask. The icon's own bitmaps are replaced
 * once everything has succeeded, so a damaged file leaves the previous picture in place. Saving
 * writes the pair back as a file of one uncompressed image.
 */
#include "platform/Icon.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/ByteOrder.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "platform/StreamBudget.h"

namespace colvarin {

namespace {

// Sizes in the file: the directory's header, one directory entry, and the smallest DIB header
// accepted.
constexpr int64_t kDirectoryBytes = 6;
constexpr int64_t kEntryBytes = 16;
constexpr int64_t kInfoHeaderBytes = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

uint16_t Word(std::span<const uint8_t> b, size_t at) { return LoadLE16(b, at); }
uint32_t DWord(std::span<const uint8_t> b, size_t at) { return LoadLE32(b, at); }

// A function-local static is built on first use, so a decoder can be installed at any point of
// start-up. It stays empty, and tests false, until SetIconPngDecoder fills it.
TIconPngDecoder& PngDecoder() {
  static TIconPngDecoder decoder;
  return decoder;
}

// Low byte first, as the format stores numbers; bits above the sixteenth are dropped.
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
  // From the icon's first byte, so it also indexes TIconChoice::File directly.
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
  // The stored height covers the colour rows and the mask rows together, hence a limit twice that
  // of the width and a minimum of 2. These limits also keep the size sums below far from
  // overflowing 64 bits.
  if (width <= 0 || fullHeight < 2 || width > 32768 || fullHeight > 65536) return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return std::nullopt;
  const bool bitfields = compression == kBiBitfields && (bitCount == 16 || bitCount == 32);
  if (compression != kBiRgb && !bitfields) return std::nullopt;
  if (bitCount <= 8 && colorsUsed > (1u << bitCount)) return std::nullopt;
  if (colorsUsed > 256) return std::nullopt;

  // A stored height of 64 means a picture of 32 rows.
  const int height = fullHeight / 2;
  // Four bytes per colour. A count of zero means a full table up to 8 bits, so a 4-bit image has
  // 16 colours and 64 bytes, and no table for deeper images.
  int64_t tableBytes = int64_t{colorsUsed != 0 ? colorsUsed : (bitCount <= 8 ? 1u << bitCount : 0u)} * 4;
  // With the 40-byte header the three channel masks follow it as 12 extra bytes; longer headers
  // hold them inside.
  if (bitfields && headerSize == kInfoHeaderBytes) tableBytes += 12;
  const int64_t xorBytes = AlignedBytes(width, bitCount, 32) * height;
  const int64_t andBytes = AlignedBytes(width, 1, 32) * height;
  // For a 32 x 32 image of 4 bits the colour rows take 16 * 32 = 512 bytes and the mask 4 * 32 =
  // 128. The mask starts at 40 + 64 + 512 = 616, and the DIB must hold at least 744 bytes.
  const int64_t maskOffset = int64_t{headerSize} + tableBytes + xorBytes;
  if (maskOffset + andBytes > static_cast<int64_t>(Dib.size())) return std::nullopt;
  return IconImage{Offset, static_cast<int64_t>(Dib.size()), width, height, bitCount, maskOffset};
}

bool IsPng(std::span<const uint8_t> Image) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return Image.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), Image.begin());
}

// Index 1 is white, so a set mask bit, meaning transparent, shows as white.
TPalette BlackWhite() { return TPalette({{0, 0, 0, 0}, {255, 255, 255, 0}}); }

// The AND mask, rows stored bottom-up.
std::unique_ptr<TBitmap> ReadMask(std::span<const uint8_t> Dib, const IconImage& Image) {
  auto mask = std::make_unique<TBitmap>(Image.Width, Image.Height, pf1bit);
  const TPalette palette = BlackWhite();
  mask->SetPalette(&palette);
  const int64_t fileRow = AlignedBytes(Image.Width, 1, 32);
  // The file pads its rows to 32 bits and the bitmap may use another stride; the shorter of the
  // two keeps the copy inside both.
  const size_t copy = static_cast<size_t>(std::min(fileRow, mask->RowBytes()));
  for (int y = 0; y < Image.Height; ++y) {
    // In a picture of 32 rows, y = 0 reads the file's row 31.
    const uint8_t* src = Dib.data() + Image.MaskOffset + fileRow * (Image.Height - 1 - y);
    std::memcpy(mask->ScanLine(y), src, copy);
  }
  return mask;
}

// A 32-bit image whose fourth bytes are all zero counts as having no alpha. Blending it would turn
// the whole icon transparent, so the caller keeps its AND mask instead.
bool UsesAlpha(const TBitmap& Color) {
  if (Color.PixelFormat() != pf32bit) return false;
  for (int y = 0; y < Color.Height(); ++y) {
    const uint8_t* row = Color.ScanLine(y);
    for (int x = 0; x < Color.Width(); ++x)
      if (row[x * 4 + 3] != 0) return true;
  }
  return false;
}

// The leftmost pixel is the high bit: X = 10 sets 0x20 in byte 1. It can set bits but not clear
// them, so callers zero the row first.
void SetMaskBit(TBitmap& Mask, int X, int Y) { Mask.ScanLine(Y)[X >> 3] |= static_cast<uint8_t>(0x80 >> (X & 7)); }

// A 32-bit image with alpha, as the desktop shows it on white: every pixel blended
// (rounded to nearest), and only the fully transparent ones left to the destination.
// Such files often leave their AND mask clear, so it is not used.
void BlendOntoWhite(std::unique_ptr<TBitmap>& Color, std::unique_ptr<TBitmap>& Mask) {
  const int w = Color->Width();
  const int h = Color->Height();
  auto blended = std::make_unique<TBitmap>(w, h, pf24bit);
  auto mask = std::make_unique<TBitmap>(w, h, pf1bit);
  const TPalette palette = BlackWhite();
  mask->SetPalette(&palette);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = Color->ScanLine(y);
    uint8_t* dst = blended->ScanLine(y);
    std::memset(mask->ScanLine(y), 0, static_cast<size_t>(mask->RowBytes()));
    for (int x = 0; x < w; ++x) {
      // A channel of 100 with alpha 128 gives (12800 + 32385 + 127) / 255 = 177; the 127 does the
      // rounding.
      const unsigned alpha = src[x * 4 + 3];
      for (int c = 0; c < 3; ++c)
        dst[x * 3 + c] = static_cast<uint8_t>((src[x * 4 + c] * alpha + 255 * (255 - alpha) + 127) / 255);
      if (alpha == 0) SetMaskBit(*mask, x, y);
    }
  }
  // Replaced after the loop, because src points into the old colour bitmap.
  Color = std::move(blended);
  Mask = std::move(mask);
}

// A PNG-compressed image through the decoder start-up installed: drawn onto white
// for its colours and onto black as well, a pixel that both leave untouched being
// fully transparent.
void DecodePngImage(std::span<const uint8_t> Png, std::unique_ptr<TBitmap>& Color, std::unique_ptr<TBitmap>& Mask) {
  if (!PngDecoder()) throw EInvalidGraphic(SInvalidIcon);
  TSpanStream stream(Png);
  const std::unique_ptr<TGraphic> picture = PngDecoder()(stream);
  if (!picture || picture->Empty()) InvalidIcon();
  const int w = picture->Width();
  const int h = picture->Height();
  // This bitmap is not filled here: the method relies on a new one starting out white, while the
  // black one is cleared explicitly.
  auto onWhite = std::make_unique<TBitmap>(w, h, pf24bit);
  TBitmap onBlack(w, h, pf24bit);
  for (int y = 0; y < h; ++y) std::memset(onBlack.ScanLine(y), 0, static_cast<size_t>(onBlack.RowBytes()));
  onWhite->Canvas().Draw(0, 0, *picture);
  onBlack.Canvas().Draw(0, 0, *picture);
  auto mask = std::make_unique<TBitmap>(w, h, pf1bit);
  const TPalette palette = BlackWhite();
  mask->SetPalette(&palette);
  for (int y = 0; y < h; ++y) {
    const uint8_t* white = onWhite->ScanLine(y);
    const uint8_t* black = onBlack.ScanLine(y);
    std::memset(mask->ScanLine(y), 0, static_cast<size_t>(mask->RowBytes()));
    for (int x = 0; x < w; ++x) {
      const uint8_t* a = white + x * 3;
      const uint8_t* b = black + x * 3;
      // An opaque white pixel is white on both bitmaps and an opaque black one is black on both.
      // White on one and black on the other means that the drawing left the pixel alone.
      if (a[0] == 255 && a[1] == 255 && a[2] == 255 && b[0] == 0 && b[1] == 0 && b[2] == 0) SetMaskBit(*mask, x, y);
    }
  }
  Color = std::move(onWhite);
  Mask = std::move(mask);
}

}  // namespace

// Both bitmaps exist from the start and are replaced, not reset, so the accessors can dereference
// them without a test.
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

namespace {

// The directory read and the image to load chosen, with the bytes from the icon's start
// to the end of its last image.
struct TIconChoice {
  std::vector<uint8_t> File;
  IconImage Best;
  bool IsPng = false;
};

// Expects the stream at the icon's first byte and needs it to be seekable. Entries that cannot be
// used are passed over; InvalidIcon is raised if the directory is malformed or no entry remains.
TIconChoice ChooseImage(TStream& Stream) {
  const int64_t start = Stream.Position();
  const int64_t available = Stream.Remaining();
  const std::vector<uint8_t> dir = ReadExactly(Stream, kDirectoryBytes, SInvalidIcon);
  const int count = Word(dir, 4);
  // The type word must be 1; cursor files, which carry 2, are refused.
  if (Word(dir, 0) != 0 || Word(dir, 2) != 1 || count == 0) InvalidIcon();
  const int64_t entriesEnd = kDirectoryBytes + kEntryBytes * count;
  const std::vector<uint8_t> entries = ReadExactly(Stream, kEntryBytes * count, SInvalidIcon);

  // The images lie after the directory; read up to the end of the last one the file holds.
  int64_t end = entriesEnd;
  for (int i = 0; i < count; ++i) {
    // Only the size and offset of an entry are used. Its width, height and depth fields are
    // ignored in favour of the image's own header.
    const int64_t size = DWord(entries, i * kEntryBytes + 8);
    const int64_t offset = DWord(entries, i * kEntryBytes + 12);
    // An entry reaching past the data does not extend the range. If one image ends at 1000 and
    // another claims to end beyond the stream, end becomes 1000 and the first can still load.
    if (offset >= entriesEnd && CanYield(available - offset, size)) end = std::max(end, offset + size);
  }
  // Rereading from the start puts the directory in the buffer too, so the entries' offsets need no
  // adjustment.
  Stream.SetPosition(start);
  std::vector<uint8_t> file = ReadExactly(Stream, end, SInvalidIcon);

  // The largest image, the deepest of equal sizes; a PNG-compressed image counts by
  // the size of its header and as the deepest.
  std::optional<IconImage> best;
  bool bestIsPng = false;
  for (int i = 0; i < count; ++i) {
    const int64_t size = DWord(entries, i * kEntryBytes + 8);
    const int64_t offset = DWord(entries, i * kEntryBytes + 12);
    // Must come before the span is formed, since it proves that offset and size lie inside the
    // buffer.
    if (offset < entriesEnd || offset + size > end) continue;
    const std::span<const uint8_t> image(file.data() + offset, static_cast<size_t>(size));
    std::optional<IconImage> candidate;
    const bool png = IsPng(image);
    if (png) {
      // The header chunk's width and height follow the signature and the chunk's length and type.
      if (image.size() < 24 || !PngDecoder()) continue;
      // PNG stores its numbers high byte first, unlike the rest of the file.
      const uint32_t w = LoadBE32(image, 16), h = LoadBE32(image, 20);
      if (w == 0 || h == 0 || w > 32768 || h > 32768) continue;
      candidate = IconImage{offset, size, static_cast<int>(w), static_cast<int>(h), 32, 0};
    } else {
      candidate = ParseDib(image, offset);
    }
    if (!candidate) continue;
    const auto area = [](const IconImage& m) { return int64_t{m.Width} * m.Height; };
    // Area decides first: 48 x 48 at 4 bits (2304 pixels) beats 32 x 32 at 32 bits (1024). The
    // comparisons are strict, so of two equal images the earlier entry stays.
    if (!best || area(*candidate) > area(*best) ||
        (area(*candidate) == area(*best) && candidate->BitCount > best->BitCount)) {
      best = candidate;
      bestIsPng = png;
    }
  }
  if (!best) InvalidIcon();
  return {std::move(file), *best, bestIsPng};
}

}  // namespace

std::optional<TPictureDimensions> TIcon::ReadDimensions(TStream& Stream) {
  const TIconChoice choice = ChooseImage(Stream);
  return TPictureDimensions{choice.Best.Width, choice.Best.Height};
}

void TIcon::LoadFromStream(TStream& Stream) {
  const int64_t start = Stream.Position();
  const TIconChoice choice = ChooseImage(Stream);
  const IconImage* best = &choice.Best;
  // A view into choice.File, which must therefore outlive the decoding.
  const std::span<const uint8_t> dib(choice.File.data() + best->Offset, static_cast<size_t>(best->Size));
  auto color = std::make_unique<TBitmap>();
  std::unique_ptr<TBitmap> mask;
  if (choice.IsPng) {
    DecodePngImage(dib, color, mask);
    // The decoded size must match the header's, or ReadDimensions would have announced another
    // picture.
    if (color->Width() != best->Width || color->Height() != best->Height) InvalidIcon();
  } else {
    {
      TSpanStream dibStream(dib);
      // The halved height is passed because the DIB's own header counts the mask rows as well.
      ReadDib(dibStream, best->Size, *color, best->Height);
    }
    if (color->Width() != best->Width || color->Height() != best->Height) InvalidIcon();
    mask = ReadMask(dib, *best);
    // Comes after ReadMask because blending replaces the mask as well as the colours.
    if (UsesAlpha(*color)) BlendOntoWhite(color, mask);
  }
  // The stream ends up past the last image that fits, not just past the chosen one.
  Stream.SetPosition(start + static_cast<int64_t>(choice.File.size()));

  Color_ = std::move(color);
  Mask_ = std::move(mask);
  Changed();
}

// Replaces any earlier decoder. With an empty function, ChooseImage passes over PNG images again.
void SetIconPngDecoder(TIconPngDecoder Decoder) { PngDecoder() = std::move(Decoder); }

void TIcon::SaveToStream(TStream& Stream) {
  // An empty icon writes no bytes at all, not even a directory.
  if (Empty()) return;
  const TBitmap* color = Color_.get();
  TBitmap widened;
  int bits = color->BitCount();
  // Other depths are widened to 24 bits, since the header written below is always uncompressed and
  // carries no channel masks. widened owns the converted pixels and must live until the rows are
  // written.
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
  // For 32 x 32 at 24 bits: 40 + 0 + (96 + 4) * 32 = 3240 bytes.
  const int64_t imageBytes = kInfoHeaderBytes + tableCount * 4 + (xorRow + andRow) * height;

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(kDirectoryBytes + kEntryBytes + imageBytes));
  PutWord(out, 0);
  PutWord(out, 1);
  PutWord(out, 1);
  // A single byte cannot hold 256, so 0 is written from there on; the DIB header below carries the
  // true size.
  out.push_back(static_cast<uint8_t>(width < 256 ? width : 0));
  out.push_back(static_cast<uint8_t>(height < 256 ? height : 0));
  out.push_back(static_cast<uint8_t>(tableCount < 256 ? tableCount : 0));
  out.push_back(0);
  PutWord(out, 1);
  PutWord(out, static_cast<uint32_t>(bits));
  PutDWord(out, static_cast<uint32_t>(imageBytes));
  // The only image follows the directory and its one entry, at byte 22.
  PutDWord(out, static_cast<uint32_t>(kDirectoryBytes + kEntryBytes));

  PutDWord(out, kInfoHeaderBytes);
  PutDWord(out, static_cast<uint32_t>(width));
  // Doubled to count the mask rows; ParseDib halves it again.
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
    // A missing or short palette is filled up with blank entries, because the table must have the
    // full length counted in imageBytes.
    const TPaletteEntry e = palette && i < palette->Count() ? (*palette)[i] : TPaletteEntry{};
    out.insert(out.end(), {e.peBlue, e.peGreen, e.peRed, 0});
  }
  // Writes rows bottom-up, each brought to exactly FileRow bytes: longer bitmap rows are cut and
  // shorter ones padded with zeros, so the offsets a reader computes hold. Both calls use the
  // colour image's height, so the mask must be equally tall.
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
    // Both copies are complete before either member changes, so a failed copy leaves this icon
    // whole.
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
    // The mask is not passed on, so the receiver loses the transparency.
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
  // The pointers are borrowed: the icon owns both bitmaps, and loading, assigning to or destroying
  // it leaves them dangling.
  Info = {&Icon.ColorImage(), &Icon.AndMask()};
  return true;
}

}  // namespace colvarin
