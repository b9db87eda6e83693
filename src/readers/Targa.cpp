/*
 * Reads Targa files into a pair of 32-bit bitmaps, one for colour and one for alpha, and writes
 * them back as true-colour Targa. LoadFromStream takes header, ID, colour map and pixels in stream
 * order, and passes each row to ConvertRow, which turns indexed, true-colour or grey bytes into
 * four-byte pixels. Short or undecodable input leaves rows unfilled or the bitmaps empty.
 * SaveToStream works from the bitmaps and from the colour depth and type, which a load or the
 * setters leave behind.
 */
#include "readers/Targa.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Picture.h"

namespace colvarin {

// The format is set before the handlers are attached, so KeepBitmapsAt32Bits does not run during
// this setup. The handlers capture this object, which owns the bitmaps they hang on.
TTarga::TTarga() : Bitmap_(std::make_unique<TBitmap>()), AlphaBitmap_(std::make_unique<TBitmap>()) {
  Bitmap_->SetPixelFormat(pf32bit);
  AlphaBitmap_->SetPixelFormat(pf32bit);
  Bitmap_->OnChange = [this](TObject*) { KeepBitmapsAt32Bits(); };
  AlphaBitmap_->OnChange = [this](TObject*) { KeepBitmapsAt32Bits(); };
}

// ConvertRow and SaveToStream step four bytes a pixel, so a bitmap that was given another format
// must be brought back at once. Setting the format can itself raise a change; Converting_ makes
// that nested call return instead of recursing.
void TTarga::KeepBitmapsAt32Bits() {
  if (Converting_) return;
  Converting_ = true;
  Bitmap_->SetPixelFormat(pf32bit);
  AlphaBitmap_->SetPixelFormat(pf32bit);
  Converting_ = false;
}

namespace {

// Depth 15 needs its own case because 15 / 8 is 1, while such a pixel fills two bytes.
int TrueColorBytes(uint8_t Depth) { return Depth == 15 ? 2 : Depth / 8; }

// Indexed pictures must have 8-bit pixels: an index is then at most 255 and stays inside the 1000
// entries of ColorTable_.
bool Decodes(uint8_t ImageType, uint8_t Depth) {
  switch (ImageType) {
    case 1: case 9: return Depth == 8;
    case 2: case 10: return Depth == 15 || Depth == 16 || Depth == 24 || Depth == 32;
    case 3: case 11: return Depth >= 8;
    default: return false;
  }
}

}  // namespace

void TTarga::ReadColorMap(TStream& Stream) {
  int size = 0;
  switch (Header_.ColorMapEntrySize) {
    case 15: case 16: size = 2; break;
    case 24: size = 3; break;
    case 32: size = 4; break;
    default: return;
  }
  // Every entry is read, so that the pixels follow; only the first 1000 are kept.
  std::vector<uint8_t> map(static_cast<size_t>(Header_.ColorMapLength) * size);
  // Dividing by the entry size drops an entry cut off by the end of the stream: 100 bytes of
  // three-byte entries give 33 colours. A map of 1200 entries is read whole, and 1000 are kept.
  const auto got = static_cast<size_t>(std::max<int64_t>(0, Stream.Read(map.data(), static_cast<int64_t>(map.size())))) / size;
  const size_t kept = std::min<size_t>(got, kColorTableSize);
  for (size_t i = 0; i < kept; ++i)
    ColorTable_[i] = TargaMapColor(std::span<const uint8_t>(&map[i * size], static_cast<size_t>(size)));
}

void TTarga::ConvertRow(const uint8_t* Source, size_t Bytes, int ScanLine) {
  uint8_t* out = Bitmap_->ScanLine(ScanLine);
  const size_t width = static_cast<size_t>(Width_);
  switch (Header_.ImageType) {
    case 1: case 9:
      // Bytes may be less than a full row when the stream ends early; the pixels beyond it are
      // left as they were.
      for (size_t j = 0; j < std::min(Bytes, width); ++j) {
        const TTargaColor& c = ColorTable_[Source[j]];
        out[4 * j] = c.Blue;
        out[4 * j + 1] = c.Green;
        out[4 * j + 2] = c.Red;
      }
      break;
    case 2: case 10: {
      const size_t bpp = static_cast<size_t>(TrueColorBytes(Header_.PixelDepth));
      // Only whole pixels are converted: 10 bytes at three bytes a pixel give 3, and the odd byte
      // is dropped.
      const size_t pixels = std::min(Bytes / bpp, width);
      uint8_t* alpha = bpp == 4 ? AlphaBitmap_->ScanLine(ScanLine) : nullptr;
      for (size_t j = 0; j < pixels; ++j) {
        const uint8_t* p = Source + j * bpp;
        uint8_t* o = out + 4 * j;
        if (bpp == 2) {
          // Five bits each for blue, green and red, from the lowest bit up; the top bit is
          // ignored. The shift by 3 makes the largest value 248, not 255: the word 0x7FFF gives
          // 248 in all three.
          const unsigned w = LoadLE16({p, 2});
          o[0] = static_cast<uint8_t>((w & 31) << 3);
          o[1] = static_cast<uint8_t>(((w >> 5) & 31) << 3);
          o[2] = static_cast<uint8_t>(((w >> 10) & 31) << 3);
        } else {
          o[0] = p[0];
          o[1] = p[1];
          o[2] = p[2];
          // Alpha is spread over blue, green and red, so that the second bitmap shows it as grey.
          if (alpha) alpha[4 * j] = alpha[4 * j + 1] = alpha[4 * j + 2] = p[3];
        }
      }
      break;
    }
    case 3: case 11:
      for (size_t j = 0; j < std::min(Bytes, width); ++j) out[4 * j] = out[4 * j + 1] = out[4 * j + 2] = Source[j];
      break;
    default:
      break;
  }
}

void TTarga::LoadFromStream(TStream& Stream) {
  std::array<uint8_t, TTargaHeader::kSize> raw{};
  const bool whole = Stream.Read(raw.data(), raw.size()) == static_cast<int64_t>(raw.size());
  Header_.Read(raw);
  // A short header counts as none: the fields return to their defaults, and the false flag keeps
  // the bitmaps empty further down.
  if (!whole) Header_ = TTargaHeader{};
  Width_ = Header_.Width;
  Height_ = Header_.Height;
  AlphaBits_ = Header_.ImageDescriptor & 0x0F;
  TopToBottom_ = (Header_.ImageDescriptor & 0x20) != 0;
  RightToLeft_ = (Header_.ImageDescriptor & 0x10) != 0;

  ImageID_.assign(Header_.IDLength, '\0');
  // The ID is cut to the bytes really read, with a negative result taken as zero.
  ImageID_.resize(static_cast<size_t>(std::max<int64_t>(0, Stream.Read(ImageID_.data(), Header_.IDLength))));
  if (Header_.ColorMapType == 1) ReadColorMap(Stream);

  const uint8_t type = Header_.ImageType;
  const uint8_t depth = Header_.PixelDepth;
  switch (type) {
    case 0: TargaType_ = ttNoImageData; break;
    case 1: TargaType_ = ttColorMapedImage; break;
    case 2: TargaType_ = ttTrueColorImage; break;
    case 3: TargaType_ = ttBlackAndWhiteImage; break;
    case 9: TargaType_ = ttRLEColorMapedImage; break;
    case 10: TargaType_ = ttRLETrueColorImage; break;
    case 11: TargaType_ = ttRLEBlackAndWhiteImage; break;
    default: break;
  }
  // Grey types are 8-bit pictures at any stored depth.
  if (Decodes(type, depth) || type == 3 || type == 11) {
    if (type == 2 || type == 10) {
      ColorDepth_ = depth == 32 ? cd32bit : depth == 24 ? cd24bit : cd16bit;
      IncludeAlphaChannel_ = depth == 32;
    } else {
      ColorDepth_ = cd8bit;
      IncludeAlphaChannel_ = false;
    }
  }

  // A picture larger than the file could describe is not allocated: it stays empty.
  const bool fits = whole && TargaSizeFitsStream(Width_, Height_, type, Stream.Remaining());
  // If either bitmap cannot be allocated both are emptied, so they do not end up with different
  // sizes, and the load goes on to report an empty picture.
  try {
    Bitmap_->SetSize(0, 0);
    AlphaBitmap_->SetSize(0, 0);
    if (fits) {
      Bitmap_->SetSize(Width_, Height_);
      AlphaBitmap_->SetSize(Width_, Height_);
    }
  } catch (const EOutOfMemory&) {
    Bitmap_->SetSize(0, 0);
    AlphaBitmap_->SetSize(0, 0);
  }
  if (!Bitmap_->Empty() && Decodes(type, depth)) {
    const bool grey = type == 3 || type == 11;
    const size_t bpp = static_cast<size_t>(type == 2 || type == 10 ? TrueColorBytes(depth) : depth / 8);
    const size_t rowBytes = static_cast<size_t>(Width_) * bpp;
    const size_t decoded = grey ? static_cast<size_t>(Width_) : rowBytes;
    const bool upright = TopToBottom_ || RightToLeft_;
    std::vector<uint8_t> row(rowBytes);
    // Twice the row is enough for the worst packing: one-byte pixels, each in a packet of its own,
    // take two bytes apiece.
    std::vector<uint8_t> packed(type >= 9 ? 2 * rowBytes : 0);
    for (int i = 0; i < Height_; ++i) {
      const int line = upright ? i : Height_ - 1 - i;
      size_t got = 0;
      if (type < 9) {
        got = static_cast<size_t>(std::max<int64_t>(0, Stream.Read(row.data(), static_cast<int64_t>(rowBytes))));
      } else {
        // The length of a packed row is not known beforehand, so the read may run into the next
        // rows and the position is then set back to the end of this one. If 600 bytes are read at
        // 1000 and the row uses 210, the next row starts at 1210.
        const int64_t at = Stream.Position();
        const auto read = static_cast<size_t>(std::max<int64_t>(0, Stream.Read(packed.data(), static_cast<int64_t>(packed.size()))));
        const TTargaPacketResult r = DecodeTargaPackets({packed.data(), read}, {row.data(), decoded}, static_cast<int>(bpp));
        Stream.SetPosition(at + static_cast<int64_t>(r.Consumed));
        got = r.Produced;
      }
      // Nothing decoded means the data has ended; the rows already converted are kept.
      if (got == 0) break;
      ConvertRow(row.data(), got, line);
    }
  }
  Changed();
}

void TTarga::Draw(TCanvas& Canvas, const TRect& Rect) {
  Canvas.StretchBlt(Rect, *Bitmap_, Bounds(0, 0, Bitmap_->Width(), Bitmap_->Height()), Canvas.CopyMode);
}

void TTarga::Assign(const TPersistent* Source) {
  if (const auto* targa = dynamic_cast<const TTarga*>(Source)) {
    if (targa == this) return;
    Bitmap_->Assign(targa->Bitmap_.get());
    AlphaBitmap_->Assign(targa->AlphaBitmap_.get());
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TTarga::SaveToFile(const std::string& FileName) {
  const size_t dot = FileName.find_last_of('.');
  std::string ext = dot == std::string::npos ? std::string() : FileName.substr(dot);
  // Upper case makes .bmp and .BMP alike. Such a name saves the colour bitmap alone, without the
  // alpha.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  if (ext == ".BMP")
    Bitmap_->SaveToFile(FileName);
  else
    TGraphic::SaveToFile(FileName);
}

void TTarga::SaveToStream(TStream& Stream) {
  const bool rle = TargaType_ == ttRLETrueColorImage;
  // Run-length files are written with 24 bits whatever the colour depth says, and so carry no
  // alpha. Otherwise cd16bit gives two bytes, cd32bit four, and the other depths, cd8bit included,
  // three.
  const int bpp = rle ? 3 : ColorDepth_ == cd16bit ? 2 : ColorDepth_ == cd32bit ? 4 : 3;
  TTargaHeader header;
  header.ImageType = rle ? 10 : 2;
  header.Width = static_cast<uint16_t>(Bitmap_->Width());
  header.Height = static_cast<uint16_t>(Bitmap_->Height());
  header.PixelDepth = static_cast<uint8_t>(bpp * 8);
  header.Write(Stream);
  const int width = Bitmap_->Width();
  // Callers can resize either bitmap, so the alpha is read only if it covers the whole picture;
  // otherwise a 32-bit file gets zero alpha.
  const bool alpha = AlphaBitmap_->Width() >= width && AlphaBitmap_->Height() >= Bitmap_->Height();
  std::vector<uint8_t> row(static_cast<size_t>(width) * bpp);
  std::vector<uint8_t> packed;
  // Rows go out from the bottom up, the order LoadFromStream assumes when neither direction bit is
  // set.
  for (int y = Bitmap_->Height() - 1; y >= 0; --y) {
    const uint8_t* p = Bitmap_->ScanLine(y);
    const uint8_t* a = alpha ? AlphaBitmap_->ScanLine(y) : nullptr;
    for (int x = 0; x < width; ++x) {
      const uint8_t* s = p + 4 * x;
      uint8_t* o = &row[static_cast<size_t>(x) * bpp];
      if (bpp == 2) {
        // The reverse of the unpacking in ConvertRow; the low three bits of each colour are lost,
        // so 200 comes back as 200 but 255 as 248.
        const unsigned w = (s[0] >> 3) | ((s[1] >> 3) << 5) | ((s[2] >> 3) << 10);
        o[0] = static_cast<uint8_t>(w);
        o[1] = static_cast<uint8_t>(w >> 8);
      } else {
        o[0] = s[0];
        o[1] = s[1];
        o[2] = s[2];
        if (bpp == 4) o[3] = a ? a[4 * x] : 0;
      }
    }
    if (rle) {
      // Each row is packed on its own, so no packet crosses a row's end; LoadFromStream also
      // unpacks row by row.
      packed.clear();
      EncodeTargaPackets(row, bpp, packed);
      Stream.WriteBuffer(packed);
    } else {
      Stream.WriteBuffer(row);
    }
  }
}

}  // namespace colvarin
