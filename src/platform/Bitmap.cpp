/*
 * Keeps a picture as one block of top-down rows, each padded to 32 bits; size, format, row length,
 * colour table and block describe each other and must change together. Resizing copies the overlap
 * into a new block and whitens the rest, while a format change builds a second bitmap and then
 * moves its parts in. Masks, single pixels and most conversions pass through rows decoded to blue,
 * green, red bytes. Loading fills a separate bitmap that is taken over only once it is complete.
 */
#include "platform/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/Canvas.h"
#include "platform/CheckedSize.h"
#include "platform/HugePages.h"
#include "platform/Exceptions.h"
#include "platform/IndexUnpack.h"
#include "platform/OutOfMemory.h"
#include "platform/PixelCodec.h"

namespace colvarin {

// 15-bit pixels occupy two bytes like 16-bit ones; pfDevice, pf32bit and pfCustom fall to the
// default.
int BitsPerPixel(TPixelFormat Format) {
  switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

bool IsIndexedFormat(TPixelFormat Format) { return Format == pf1bit || Format == pf4bit || Format == pf8bit; }

// Rounds the row's bits up to a multiple of Alignment, then divides by 8, so Alignment must be a
// power of two and at least 8. Five 24-bit pixels at 32: 120 + 31 = 151, masked to 128, gives 16
// bytes.
int64_t AlignedBytes(int64_t Count, int BitsPerPixel, int Alignment) {
  return ((Count * BitsPerPixel + Alignment - 1) & ~static_cast<int64_t>(Alignment - 1)) >> 3;
}

namespace {

// Callers ask for indexed formats only, so the default case stands for pf8bit.
const TPalette& DefaultPaletteFor(TPixelFormat Format) {
  static const TPalette blackWhite({{0, 0, 0, 0}, {255, 255, 255, 0}});
  switch (Format) {
    case pf1bit: return blackWhite;
    case pf4bit: return SystemPalette16();
    default: return HalftonePalette256();
  }
}

// Returns a zeroed block and sets RowBytes to the padded row length. The total is checked before
// any memory is requested, and a failed allocation is reported with the width and height.
std::vector<uint8_t> AllocatePixels(int Width, int Height, TPixelFormat Format, int64_t& RowBytes) {
  const int64_t total = CheckedImageBytes(Width, Height, BitsPerPixel(Format), 32, SInvalidBitmap);
  RowBytes = AlignedBytes(Width, BitsPerPixel(Format), 32);
  return TranslateOutOfMemory(
      [total] {
        std::vector<uint8_t> bits;
        // Reserving first fixes the block's address, so the advice applies to the same memory that
        // resize then fills without moving it.
        bits.reserve(static_cast<size_t>(total));
        // Before the zeroing writes them: a photo's pixels then fault in huge pages.
        AdviseHugePages({bits.data(), static_cast<size_t>(total)});
        bits.resize(static_cast<size_t>(total));
        return bits;
      },
      colvarin::Format(SBitmapTooLarge, {std::to_string(Width), std::to_string(Height)}));
}

}  // namespace

// A copy of the colour table the lookup was built for: compared with the bitmap's
// own on each use, so no path that changes the table can leave it stale.
struct TSetPixelCache {
  explicit TSetPixelCache(const TPalette& Palette) : Table(Palette), Lookup(Table) {}
  // Declared before Lookup because members are initialised in this order and Lookup is built from
  // this copy.
  TPalette Table;
  TNearestColorCache Lookup;
};

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int Width, int Height, TPixelFormat Format) {
  // Format and table come before SetSize, which allocates by the format and looks up white in the
  // table. A 0 x 0 size returns there at once, leaving an empty bitmap that already has its
  // format.
  PixelFormat_ = Format;
  if (IsIndexedFormat(Format)) Palette_ = DefaultPaletteFor(Format);
  SetSize(Width, Height);
}

TBitmap TBitmap::ZeroFilled(int Width, int Height, TPixelFormat Format) {
  TBitmap result;
  result.PixelFormat_ = Format;
  if (IsIndexedFormat(Format)) result.Palette_ = DefaultPaletteFor(Format);
  // Bypasses SetSize and so its white fill; the zeros from AllocatePixels are the final content.
  result.Bits_ = AllocatePixels(Width, Height, Format, result.RowBytes_);
  result.Width_ = Width;
  result.Height_ = Height;
  return result;
}

TBitmap::TBitmap(TBitmap&& Other) noexcept { *this = std::move(Other); }

// The canvas is not moved because it was built on the other object and its OnChange holds that
// object's address. SetPixelCache_ may stay too, since SetPixel compares its table before using
// it.
TBitmap& TBitmap::operator=(TBitmap&& Other) noexcept {
  if (this == &Other) return *this;
  // Zeroing the source's size keeps it in step with the pixel block it loses, so its ScanLine
  // rejects each row.
  Width_ = std::exchange(Other.Width_, 0);
  Height_ = std::exchange(Other.Height_, 0);
  PixelFormat_ = Other.PixelFormat_;
  RowBytes_ = std::exchange(Other.RowBytes_, 0);
  Bits_ = std::move(Other.Bits_);
  Palette_ = std::move(Other.Palette_);
  TransparentMode_ = Other.TransparentMode_;
  TransparentColor_ = Other.TransparentColor_;
  HandleType_ = Other.HandleType_;
  TGraphic::SetTransparent(Other.Transparent());
  return *this;
}

TBitmap::~TBitmap() = default;

// KeepBits is laid out with KeepRowBytes and must already be in Format, because the overlap is
// copied as raw bytes.
void TBitmap::Reallocate(int Width, int Height, TPixelFormat Format, std::vector<uint8_t>&& KeepBits,
                         int64_t KeepRowBytes, int KeepWidth, int KeepHeight) {
  int64_t rowBytes = 0;
  // Allocated before any member changes, as this call can raise.
  std::vector<uint8_t> bits = AllocatePixels(Width, Height, Format, rowBytes);
  Width_ = Width;
  Height_ = Height;
  PixelFormat_ = Format;
  RowBytes_ = rowBytes;
  Bits_ = std::move(bits);
  const int keepW = std::min(Width, KeepWidth);
  const int keepH = std::min(Height, KeepHeight);
  // Whole bytes are copied, even when the last one is only partly kept: 10 one-bit pixels take 2
  // bytes. The 6 surplus bits are either overwritten by FillWhite or lie in the row's padding.
  const int64_t keepBytes = std::min(RowBytes_, AlignedBytes(keepW, BitsPerPixel(Format), 8));
  if (keepBytes > 0)
    for (int y = 0; y < keepH; ++y)
      std::memcpy(Bits_.data() + y * RowBytes_, KeepBits.data() + y * KeepRowBytes, static_cast<size_t>(keepBytes));
  // New pixels start white, as a fresh bitmap does.
  if (keepH < Height || keepW < Width) FillWhite(keepW, keepH);
}

// Whitens everything outside the kept rectangle of FromX by FromY pixels at the top left. For
// indexed formats, white means the entry nearest to it in the current table.
void TBitmap::FillWhite(int FromX, int FromY) {
  if (Width_ == 0 || Height_ == 0) return;
  // One white row, encoded once, is copied into every whole new row; only the
  // rows that keep old pixels on their left are encoded pixel by pixel.
  TNearestColorCache cache(Palette_);
  std::vector<uint8_t> white(static_cast<size_t>(Width_) * 3, 255);
  std::vector<uint8_t> whiteRow(static_cast<size_t>(RowBytes_), 0);
  EncodeRow(white.data(), 0, Width_, PixelFormat_, &cache, whiteRow.data());
  for (int y = 0; y < Height_; ++y) {
    uint8_t* row = Bits_.data() + y * RowBytes_;
    // Growing 4 x 4 to 6 x 8 gives x0 = 4 for rows 0 to 3, so two pixels are encoded, and x0 = 0
    // for rows 4 to 7, which are copied whole. When only the height grows, x0 equals Width_ and
    // the old rows are skipped.
    const int x0 = y < FromY ? FromX : 0;
    if (x0 == 0)
      std::memcpy(row, whiteRow.data(), whiteRow.size());
    else if (x0 < Width_)
      EncodeRow(white.data(), x0, Width_ - x0, PixelFormat_, &cache, row);
  }
}

void TBitmap::SetSize(int Width, int Height) {
  if (Width == Width_ && Height == Height_) return;
  // An indexed bitmap can be left without colours, for instance after its palette was moved away;
  // FillWhite needs entries to search.
  if (IsIndexedFormat(PixelFormat_) && Palette_.Count() == 0) Palette_ = DefaultPaletteFor(PixelFormat_);
  std::vector<uint8_t> old = std::move(Bits_);
  Reallocate(Width, Height, PixelFormat_, std::move(old), RowBytes_, Width_, Height_);
  Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == pfCustom) throw EInvalidGraphic(SInvalidPixelFormat);
  if (Value == PixelFormat_) return;
  // Converting into a separate bitmap leaves this one untouched if the conversion raises. Only the
  // pixel-related members are taken, so transparency, canvas and events stay.
  TBitmap converted;
  ConvertPixelFormat(*this, converted, Value);
  PixelFormat_ = converted.PixelFormat_;
  RowBytes_ = converted.RowBytes_;
  Bits_ = std::move(converted.Bits_);
  Palette_ = std::move(converted.Palette_);
  Changed(this);
}

uint8_t* TBitmap::ScanLine(int Y) {
  if (Y < 0 || Y >= Height_) throw EInvalidGraphicOperation(SScanLine);
  return Bits_.data() + static_cast<int64_t>(Y) * RowBytes_;
}

const uint8_t* TBitmap::ScanLine(int Y) const {
  if (Y < 0 || Y >= Height_) throw EInvalidGraphicOperation(SScanLine);
  return Bits_.data() + static_cast<int64_t>(Y) * RowBytes_;
}

const TPalette* TBitmap::GetPalette() const { return IsIndexedFormat(PixelFormat_) ? &Palette_ : nullptr; }

// Pixel indexes are not remapped, so the picture changes colour with the table. The call has no
// effect on formats without a table.
void TBitmap::SetPalette(const TPalette* Value) {
  if (!IsIndexedFormat(PixelFormat_)) return;
  if (Value == nullptr) {
    Palette_ = DefaultPaletteFor(PixelFormat_);
  } else {
    // The entries are copied before Palette_ is replaced, so Value may point to this bitmap's own
    // table.
    std::vector<TPaletteEntry> e(Value->Entries().begin(), Value->Entries().end());
    // A 4-bit picture keeps at most 1 << 4 = 16 entries; a shorter table stays short.
    e.resize(std::min<size_t>(e.size(), size_t{1} << BitsPerPixel(PixelFormat_)));
    Palette_ = TPalette(std::move(e));
  }
  SetPaletteModified(true);
  Changed(this);
}

TColor TBitmap::Pixel(int X, int Y) const {
  // Outside the picture, reading gives clNone and SetPixel does nothing, whereas ScanLine raises.
  if (X < 0 || X >= Width_ || Y < 0 || Y >= Height_) return clNone;
  uint8_t bgr[3];
  DecodeRow(ScanLine(Y), X, 1, PixelFormat_, Palette_, bgr);
  return RGB(bgr[2], bgr[1], bgr[0]);
}

// Does not call Changed, so code that sets pixels has to notify by itself.
void TBitmap::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || X >= Width_ || Y < 0 || Y >= Height_) return;
  Color = ColorToRGB(Color);
  const uint8_t bgr[3] = {GetBValue(Color), GetGValue(Color), GetRValue(Color)};
  if (IsIndexedFormat(PixelFormat_)) {
    const auto table = Palette_.Entries();
    const auto cached = SetPixelCache_ ? SetPixelCache_->Table.Entries() : std::span<const TPaletteEntry>();
    // Sizes are compared first so that memcmp never reads past the shorter table, and an empty
    // table skips memcmp. Rebuilding happens only on a difference, which keeps repeated calls
    // cheap.
    if (!SetPixelCache_ || cached.size() != table.size() ||
        (!table.empty() && std::memcmp(cached.data(), table.data(), table.size_bytes()) != 0))
      SetPixelCache_ = std::make_unique<TSetPixelCache>(Palette_);
    EncodeRow(bgr, X, 1, PixelFormat_, &SetPixelCache_->Lookup, ScanLine(Y));
  } else {
    EncodeRow(bgr, X, 1, PixelFormat_, nullptr, ScanLine(Y));
  }
}

TCanvas& TBitmap::Canvas() {
  if (!Canvas_) {
    Canvas_ = std::make_unique<TCanvas>(*this);
    // The handler captures this, which ties the canvas to this object's address; drawing on the
    // canvas is then reported as a change of the bitmap.
    Canvas_->OnChange = [this](TObject*) { Changed(this); };
  }
  return *Canvas_;
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == TransparentMode_) return;
  // Fixing the mode freezes the colour that automatic mode gives at this moment.
  // TransparentColor() must therefore run before TransparentMode_ changes below.
  if (Value == tmAuto)
    TransparentColor_ = clDefault;
  else
    TransparentColor_ = TransparentColor();
  TransparentMode_ = Value;
  Changed(this);
}

TColor TBitmap::TransparentColor() const {
  // A fixed mode can still hold clDefault, when it was set on an empty bitmap; the corner pixel
  // then decides once there is one.
  if (TransparentMode_ == tmFixed && TransparentColor_ != clDefault) return TransparentColor_;
  // Without this test an empty bitmap would ask for row -1 and get clNone.
  if (GetEmpty()) return clDefault;
  return Pixel(0, Height_ - 1);
}

void TBitmap::SetTransparentColor(TColor Value) {
  TransparentColor_ = Value;
  TransparentMode_ = Value == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

std::unique_ptr<TBitmap> TBitmap::CreateMask() const { return CreateMask(TransparentColor()); }

// Compares decoded colours exactly, not indexes, so two table entries with the same colour both
// count as transparent.
std::unique_ptr<TBitmap> TBitmap::CreateMask(TColor Color) const {
  auto mask = std::make_unique<TBitmap>(Width_, Height_, pf1bit);
  const TColor key = ColorToRGB(Color);
  const uint8_t kb = GetBValue(key), kg = GetGValue(key), kr = GetRValue(key);
  std::vector<uint8_t> bgr(static_cast<size_t>(Width_) * 3);
  for (int y = 0; y < Height_; ++y) {
    DecodeRow(ScanLine(y), 0, Width_, PixelFormat_, Palette_, bgr.data());
    uint8_t* out = mask->ScanLine(y);
    // A new bitmap starts white, which would mark every pixel as matching; the loop below only
    // sets bits.
    std::memset(out, 0, static_cast<size_t>(mask->RowBytes()));
    for (int x = 0; x < Width_; ++x) {
      const uint8_t* p = &bgr[3 * static_cast<size_t>(x)];
      // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
      if (p[0] == kb && p[1] == kg && p[2] == kr) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  return mask;
}

// The order of the table counts: white at index 0 and black at 1 is not monochrome.
bool TBitmap::Monochrome() const {
  return PixelFormat_ == pf1bit && Palette_.Count() == 2 && Palette_.ColorOf(0) == clBlack &&
         Palette_.ColorOf(1) == clWhite;
}

void TBitmap::SetMonochrome(bool Value) {
  if (Value == Monochrome()) return;
  if (Value) {
    SetPixelFormat(pf1bit);
    const TPalette bw({{0, 0, 0, 0}, {255, 255, 255, 0}});
    // Reached by a picture that was already 1-bit with other colours, for which SetPixelFormat
    // returns early. Going through 24 bits matches its real colours to black and white instead of
    // keeping the indexes.
    if (!(Palette_ == bw)) {
      TBitmap mono;
      ConvertPixelFormat(*this, mono, pf24bit);
      ConvertPixelFormat(mono, *this, pf1bit);
      Changed(this);
    }
  } else {
    SetPixelFormat(pfDevice);
  }
}

void TBitmap::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (Source == nullptr) {
    FreeImage();
    Changed(this);
    return;
  }
  if (const auto* other = dynamic_cast<const TBitmap*>(Source)) {
    Width_ = other->Width_;
    Height_ = other->Height_;
    PixelFormat_ = other->PixelFormat_;
    RowBytes_ = other->RowBytes_;
    try {
      TranslateOutOfMemory([&] { Bits_ = other->Bits_; });
    } catch (const EOutOfMemory&) {
      // Size and format were already overwritten, so the picture is emptied to match the missing
      // pixels; the old picture is lost.
      FreeImage();
      throw;
    }
    Palette_ = other->Palette_;
    TransparentMode_ = other->TransparentMode_;
    TransparentColor_ = other->TransparentColor_;
    HandleType_ = other->HandleType_;
    TGraphic::SetTransparent(other->Transparent());
    SetPaletteModified(other->GetPalette() != nullptr);
    Changed(this);
    return;
  }
  // Other source types are left to the base class.
  TGraphic::Assign(Source);
}

// Unlike move assignment, this keeps the bitmap's own transparency settings and handle type, so
// loading a new picture does not reset them.
void TBitmap::TakeFrom(TBitmap&& Other) {
  Width_ = Other.Width_;
  Height_ = Other.Height_;
  PixelFormat_ = Other.PixelFormat_;
  RowBytes_ = Other.RowBytes_;
  Bits_ = std::move(Other.Bits_);
  Palette_ = std::move(Other.Palette_);
  Other.FreeImage();
  Changed(this);
}

// Format and colour table stay, and nobody is notified: callers that need it call Changed.
void TBitmap::FreeImage() {
  Width_ = Height_ = 0;
  RowBytes_ = 0;
  Bits_.clear();
  Bits_.shrink_to_fit();
}

void TBitmap::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (GetEmpty()) return;
  if (Transparent())
    Canvas.StretchBltTransparent(Rect, *this, TransparentColor());
  else
    Canvas.StretchBlt(Rect, *this, TRect{0, 0, Width_, Height_}, Canvas.CopyMode);
}

void TBitmap::LoadFromStream(TStream& Stream) {
  // A damaged stream raises here, before the current picture is touched.
  TBitmap loaded;
  ReadBmp(Stream, loaded);
  TakeFrom(std::move(loaded));
  SetPaletteModified(GetPalette() != nullptr);
}

std::optional<TPictureDimensions> TBitmap::ReadDimensions(TStream& Stream) { return ReadBmpDimensions(Stream); }

void TBitmap::SaveToStream(TStream& Stream) { WriteBmp(Stream, *this); }

void TBitmap::LoadFromClipboardFormat(TClipboardFormat Format, const TClipboardData* Data, const TPalette*) {
  std::optional<TClipboardData> fetched;
  if (Data == nullptr) {
    // The fetched data lives in this local because Data, and the stream over it, only point to it.
    fetched = Clipboard().GetAsHandle(Format);
    if (fetched) Data = &*fetched;
  }
  if ((Format != CF_BITMAP && Format != CF_DIB) || Data == nullptr)
    throw EInvalidGraphic(SUnknownClipboardFormat);
  TSpanStream stream(*Data);
  LoadFromStream(stream);
}

void TBitmap::SaveToClipboardFormat(TClipboardFormat& Format, TClipboardData& Data, TPaletteHandle& Palette) {
  TMemoryStream stream;
  // The block is a complete bitmap file with its file header, the form LoadFromStream reads back.
  WriteBmp(stream, *this);
  Format = CF_BITMAP;
  Data = stream.TakeData();
  Palette = GetPalette() ? std::make_unique<TPalette>(*GetPalette()) : nullptr;
}

// ---- conversion

void ConvertPixelFormat(const TBitmap& Source, TBitmap& Target, TPixelFormat Format) {
  const int w = Source.Width(), h = Source.Height();
  const TPixelFormat from = Source.PixelFormat();
  const TPalette* sourcePalette = Source.GetPalette();
  // Stands in for formats without a table, as DecodeRow takes a palette by reference.
  static const TPalette noPalette;
  const TPalette& srcPal = sourcePalette ? *sourcePalette : noPalette;

  // Indexed pictures that get more bits keep their colours and indexes.
  const bool widenIndexed = IsIndexedFormat(from) && IsIndexedFormat(Format) && BitsPerPixel(Format) > BitsPerPixel(from);
  TPalette targetPalette;
  // Otherwise an indexed target gets its default table, also when the depth shrinks or stays the
  // same, and the pixels are matched to it by colour.
  if (widenIndexed)
    targetPalette = srcPal;
  else if (IsIndexedFormat(Format))
    targetPalette = DefaultPaletteFor(Format);

  TBitmap result;
  result.PixelFormat_ = Format;
  result.Palette_ = targetPalette;
  int64_t rowBytes = 0;
  result.Bits_ = AllocatePixels(w, h, Format, rowBytes);
  result.RowBytes_ = rowBytes;
  result.Width_ = w;
  result.Height_ = h;

  if (widenIndexed) {
    const int sb = BitsPerPixel(from);
    const int tb = BitsPerPixel(Format);
    for (int y = 0; y < h; ++y) {
      const std::span<const uint8_t> source = Source.Row(y);
      const std::span<uint8_t> target = result.Row(y);
      for (int x = 0; x < w; ++x) {
        // Index 9 of a 4-bit picture stays 9 in 8 bits; no colour search takes place, so duplicate
        // entries remain distinct.
        SetIndexAt(target, static_cast<size_t>(x), tb, IndexAt(source, static_cast<size_t>(x), sb));
      }
    }
  } else {
    std::unique_ptr<TNearestColorCache> cache;
    if (IsIndexedFormat(Format)) cache = std::make_unique<TNearestColorCache>(result.Palette_, Format == pf8bit);
    // Every other conversion passes through three bytes per pixel, so the fourth byte of a 32-bit
    // pixel is not carried over.
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
      DecodeRow(Source.ScanLine(y), 0, w, from, srcPal, bgr.data());
      EncodeRow(bgr.data(), 0, w, Format, cache.get(), result.ScanLine(y));
    }
  }
  // Target is written only after the last read of Source, so both may be the same bitmap. Changed
  // is left to the caller.
  Target.PixelFormat_ = result.PixelFormat_;
  Target.Palette_ = std::move(result.Palette_);
  Target.Bits_ = std::move(result.Bits_);
  Target.RowBytes_ = result.RowBytes_;
  Target.Width_ = w;
  Target.Height_ = h;
}

}  // namespace colvarin
