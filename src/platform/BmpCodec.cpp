// Windows bitmap files: the file header, the core / information / V4 / V5
// headers, colour tables, bit fields and the two run-length encodings.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "platform/Bitmap.h"
#include "platform/ByteOrder.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/IndexUnpack.h"
#include "platform/LoadBudget.h"
#include "platform/StreamBudget.h"

namespace colvarin {

namespace {

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// Being noreturn lets functions end in a call to it without returning a value.
[[noreturn]] void Invalid() { throw EInvalidGraphic(SInvalidBitmap); }

// The header fields after normalising: Height is positive and the sign of the stored height has
// become TopDown. Masks are in the order red, green, blue, alpha.
struct DibHeader {
  int64_t HeaderSize = 0;
  int Width = 0;
  int Height = 0;  // rows of the picture
  bool TopDown = false;
  int BitCount = 0;
  uint32_t Compression = BI_RGB;
  // Zero when the file gives no size; ReadPixels uses it only to shorten run-length data.
  uint32_t SizeImage = 0;
  uint32_t ColorsUsed = 0;
  bool CoreTable = false;  // three-byte colour-table entries
  uint32_t Masks[4] = {0, 0, 0, 0};
  bool HasMasks = false;
};

// One channel of a bit-field pixel, scaled to 8 bits.
struct MaskChannel {
  // Shift is the position of the lowest set bit and Bits the length of the run from there: 0x07E0
  // gives Shift 5 and Bits 6.
  uint32_t Mask = 0;
  int Shift = 0;
  int Bits = 0;
  explicit MaskChannel(uint32_t M = 0) : Mask(M) {
    // An empty mask has no lowest bit for the first loop to stop at; Bits stays 0 and Get returns
    // 0.
    if (M == 0) return;
    while (((M >> Shift) & 1) == 0) ++Shift;
    while (Shift + Bits < 32 && ((M >> (Shift + Bits)) & 1)) ++Bits;
  }
  uint8_t Get(uint32_t v) const {
    if (Bits == 0) return 0;
    const uint32_t c = (v & Mask) >> Shift;
    // Wide channels keep their top 8 bits: a 10-bit 1023 becomes 1023 >> 2 = 255.
    if (Bits >= 8) return static_cast<uint8_t>(c >> (Bits - 8));
    // Repeat the bits so that a full channel gives 255.
    uint32_t out = 0;
    int filled = 0;
    // A 5-bit 16 becomes 16 * 32 + 16 = 528 after two rounds, 10 bits filled, and 528 >> 2 gives
    // 132.
    while (filled < 8) {
      out = (out << Bits) | c;
      filled += Bits;
    }
    return static_cast<uint8_t>(out >> (filled - 8));
  }
};

// The first four bytes give the header's length, which selects the layout. The rest is read behind
// them in the same buffer, so the load offsets below count from the header's start.
DibHeader ReadHeader(TStream& Stream) {
  DibHeader h;
  std::array<uint8_t, 124> buf{};
  Stream.ReadBuffer(buf.data(), 4);
  h.HeaderSize = LoadLE32(buf);
  // The core header stores width and height as unsigned 16-bit numbers, so it cannot express a
  // top-down picture, and zero sizes are left for ReadCheckedHeader to reject.
  if (h.HeaderSize == 12) {
    Stream.ReadBuffer(buf.data() + 4, 8);
    h.Width = LoadLE16(buf, 4);
    h.Height = LoadLE16(buf, 6);
    h.BitCount = LoadLE16(buf, 10);
    h.CoreTable = true;
    return h;
  }
  // The upper limit is also the size of buf, so the read below cannot overrun it.
  if (h.HeaderSize < 40 || h.HeaderSize > 124) Invalid();
  Stream.ReadBuffer(buf.data() + 4, h.HeaderSize - 4);
  const int32_t width = static_cast<int32_t>(LoadLE32(buf, 4));
  const int32_t height = static_cast<int32_t>(LoadLE32(buf, 8));
  // The smallest 32-bit integer has no positive counterpart, so negating it below would overflow.
  if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min()) Invalid();
  h.Width = width;
  h.TopDown = height < 0;
  h.Height = height < 0 ? -height : height;
  h.BitCount = LoadLE16(buf, 14);
  h.Compression = LoadLE32(buf, 16);
  h.SizeImage = LoadLE32(buf, 20);
  h.ColorsUsed = LoadLE32(buf, 32);
  if (h.HeaderSize == 64) {
    // The OS/2 2.x header numbers its compressions differently; only the plain one is shared.
    if (h.Compression != BI_RGB) Invalid();
    return h;
  }
  if (h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS) {
    const int count = h.Compression == BI_ALPHABITFIELDS ? 4 : 3;
    // Three masks need a header of at least 52 bytes and four need 56. After a 40-byte header they
    // follow in the stream and must be consumed here, because the colour table or pixels come
    // next.
    if (h.HeaderSize >= 40 + 4 * count) {
      for (int i = 0; i < count; ++i) h.Masks[i] = LoadLE32(buf, 40 + 4 * i);
    } else {
      std::array<uint8_t, 16> m{};
      Stream.ReadBuffer(m.data(), 4 * count);
      for (int i = 0; i < count; ++i) h.Masks[i] = LoadLE32(m, 4 * i);
    }
    h.HasMasks = true;
  }
  return h;
}

// Also serves as the check of the bit depth, since an unsupported one raises.
TPixelFormat TargetFormat(const DibHeader& h) {
  switch (h.BitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16:
      // 16-bit pixels without masks are 5-5-5.
      if (!h.HasMasks || (h.Masks[0] == 0x7C00 && h.Masks[1] == 0x03E0 && h.Masks[2] == 0x001F)) return pf15bit;
      if (h.Masks[0] == 0xF800 && h.Masks[1] == 0x07E0 && h.Masks[2] == 0x001F) return pf16bit;
      // Other 16-bit layouts, such as 4-4-4, have no matching bitmap format, so ReadPixels expands
      // them to 24 bits.
      return pf24bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: Invalid();
  }
}

// Bitmap must already have its indexed format, because SetPalette ignores the others and cuts the
// table to the format's size.
void ReadColorTable(TStream& Stream, const DibHeader& h, TBitmap& Bitmap) {
  if (h.BitCount > 8) return;
  const uint32_t maxColors = 1u << h.BitCount;
  // Zero means a full table for the depth.
  uint32_t count = h.ColorsUsed == 0 ? maxColors : h.ColorsUsed;
  if (h.CoreTable) count = maxColors;
  if (count > 256) Invalid();
  const int entrySize = h.CoreTable ? 3 : 4;
  // The whole stored table is read even if it is longer than the depth can use, so that the stream
  // ends up behind it. A 4-bit picture announcing 200 colours reads 800 bytes and keeps 16
  // entries.
  const std::vector<uint8_t> raw = ReadExactly(Stream, int64_t{count} * entrySize, SInvalidBitmap);
  std::vector<TPaletteEntry> entries(std::min(count, maxColors));
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i] = {raw[i * entrySize + 2], raw[i * entrySize + 1], raw[i * entrySize], 0};
  const TPalette palette(std::move(entries));
  Bitmap.SetPalette(&palette);
}

// Data is a series of byte pairs: a count with a value to repeat, or a zero followed by a command.
// The pair 03 15 (hex) gives indexes 1, 5, 1 in the 4-bit form and three times 21 in the 8-bit
// form.
void DecodeRle(const std::vector<uint8_t>& Data, bool Rle4, TBitmap& Bitmap) {
  const int w = Bitmap.Width(), h = Bitmap.Height();
  int x = 0, y = 0;  // y counts from the bottom row, as the file stores them
  size_t i = 0;
  std::span<uint8_t> row = h > 0 ? Bitmap.Row(h - 1) : std::span<uint8_t>{};
  int rowY = 0;
  const int bits = Rle4 ? 4 : 8;
  // Pixels beyond the right edge are dropped but still counted, so an overlong run does not spill
  // into the next row. The row is looked up again only when y has moved.
  auto put = [&](unsigned value) {
    if (x < w && y < h) {
      if (rowY != y) {
        row = Bitmap.Row(h - 1 - y);
        rowY = y;
      }
      SetIndexAt(row, static_cast<size_t>(x), bits, value);
    }
    ++x;
  };
  // Data that ends early just ends the picture; pixels not reached keep what they had.
  while (i + 1 < Data.size() && y < h) {
    const int count = Data[i], value = Data[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(Rle4 ? ((k & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      break;
    } else if (value == 2) {  // delta
      if (i + 1 >= Data.size()) break;
      // The offsets are unsigned, so a delta moves only right and up.
      x += Data[i];
      y += Data[i + 1];
      i += 2;
    } else {  // a literal run, padded to a 16-bit boundary
      const size_t bytes = Rle4 ? (static_cast<size_t>(value) + 1) / 2 : static_cast<size_t>(value);
      // A literal run cut short is dropped whole.
      if (i + bytes > Data.size()) break;
      const std::span<const uint8_t> literal(Data.data() + i, bytes);
      for (int k = 0; k < value; ++k) put(IndexAt(literal, static_cast<size_t>(k), bits));
      // Five 4-bit pixels take 3 bytes and advance by 4. This may step one past the end when the
      // last padding byte is absent, which the loop condition handles.
      i += (bytes + 1) & ~size_t{1};
    }
  }
}

// Bitmap must already have its final size, format and colour table. End is the position in Stream
// that the pixel data may not pass.
void ReadPixels(TStream& Stream, const DibHeader& h, TBitmap& Bitmap, int64_t End) {
  const int w = h.Width, rows = Bitmap.Height();
  if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4) {
    if ((h.Compression == BI_RLE8 && h.BitCount != 8) || (h.Compression == BI_RLE4 && h.BitCount != 4)) Invalid();
    int64_t size = End - Stream.Position();
    if (h.SizeImage != 0 && h.SizeImage < size) size = h.SizeImage;
    // Pixels a run-length picture never reaches keep index 0.
    for (int y = 0; y < rows; ++y) std::memset(Bitmap.ScanLine(y), 0, static_cast<size_t>(Bitmap.RowBytes()));
    DecodeRle(ReadExactly(Stream, std::max<int64_t>(0, size), SInvalidBitmap), h.Compression == BI_RLE4, Bitmap);
    return;
  }
  if (h.Compression != BI_RGB && h.Compression != BI_BITFIELDS && h.Compression != BI_ALPHABITFIELDS) Invalid();
  // Masks make sense only for 16- and 32-bit pixels; the channel loop below reads either two or
  // four bytes.
  if (h.Compression != BI_RGB && h.BitCount != 16 && h.BitCount != 32) Invalid();
  const int64_t fileRow = AlignedBytes(w, h.BitCount, 32);
  const auto fileBytes = MulWithin(fileRow, rows);
  // Tested before reading so that a short stream with a huge announced size does not cause a large
  // allocation.
  if (!fileBytes || !CanYield(End - Stream.Position(), *fileBytes)) Invalid();
  const std::vector<uint8_t> data = ReadExactly(Stream, *fileBytes, SInvalidBitmap);
  const TPixelFormat format = Bitmap.PixelFormat();
  // Rows can be copied as they are when the file's channel layout is the bitmap's own: 5-5-5,
  // 5-6-5, or 32 bits with blue in the lowest byte. Any other set of masks is taken apart pixel by
  // pixel.
  const bool generic = h.HasMasks && !((format == pf15bit || format == pf16bit) && h.BitCount == 16) &&
                       !(h.BitCount == 32 && h.Masks[0] == 0xFF0000 && h.Masks[1] == 0xFF00 && h.Masks[2] == 0xFF);
  const MaskChannel red(h.Masks[0]), green(h.Masks[1]), blue(h.Masks[2]);
  for (int fy = 0; fy < rows; ++fy) {
    const std::span<const uint8_t> pixels(data.data() + fy * fileRow, static_cast<size_t>(fileRow));
    const uint8_t* src = pixels.data();
    // Bottom-up files start with the last row: of 3 rows, file row 0 goes to picture row 2.
    uint8_t* dst = Bitmap.ScanLine(h.TopDown ? fy : rows - 1 - fy);
    if (!generic) {
      std::memcpy(dst, src, static_cast<size_t>(std::min<int64_t>(fileRow, Bitmap.RowBytes())));
      continue;
    }
    const int bytes = h.BitCount / 8;
    const int out = BitsPerPixel(format) / 8;
    for (int x = 0; x < w; ++x) {
      const uint32_t v = bytes == 2 ? LoadLE16(pixels, 2 * static_cast<size_t>(x)) : LoadLE32(pixels, 4 * static_cast<size_t>(x));
      dst[out * x] = blue.Get(v);
      dst[out * x + 1] = green.Get(v);
      dst[out * x + 2] = red.Get(v);
      // Only 32-bit targets have a fourth byte; 16-bit pixels with unusual masks were given a
      // 24-bit target.
      if (out == 4) dst[4 * x + 3] = 0;
    }
  }
}

// The header with every check that needs no pixel.
DibHeader ReadCheckedHeader(TStream& Stream) {
  DibHeader h = ReadHeader(Stream);
  if (h.Width <= 0 || h.Height <= 0) Invalid();
  if (h.CoreTable && (h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 24)) Invalid();
  // DecodeRle counts its rows from the bottom, so a top-down run-length picture cannot be read.
  if ((h.Compression == BI_RLE8 || h.Compression == BI_RLE4) && h.TopDown) Invalid();
  // Called only for the exception it raises on an unsupported depth; the format is dropped.
  TargetFormat(h);
  return h;
}

// The file header: where the pixels start, counted from the file's start (0: right after the tables).
int64_t ReadFileHeader(TStream& Stream) {
  // The bitmap may begin anywhere in the stream, so the stored offset is made absolute: start 100
  // and offset 54 give 154.
  const int64_t start = Stream.Position();
  std::array<uint8_t, 14> fileHeader{};
  // 14 bytes of file header plus 12 for the smallest information header.
  if (Stream.Size() - start < 14 + 12) Invalid();
  Stream.ReadBuffer(fileHeader.data(), 14);
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') Invalid();
  const uint32_t offBits = LoadLE32(fileHeader, 10);
  return offBits == 0 ? 0 : start + offBits;
}

// Builds the picture in a local bitmap and hands it over at the end, so an error on the way leaves
// Bitmap as it was.
void ReadDibAt(TStream& Stream, int64_t PixelOffset, int64_t End, TBitmap& Bitmap, int HeightOverride) {
  DibHeader h = ReadCheckedHeader(Stream);
  if (HeightOverride > 0) {
    if (HeightOverride > h.Height) Invalid();
    // With a stored height of 64 and an override of 32, only the first 32 stored rows are read and
    // the stream stops right behind them.
    h.Height = HeightOverride;
  }
  // Created empty, so the colour table can be read and the sizes checked before SetSize allocates
  // the pixels.
  TBitmap result(0, 0, TargetFormat(h));
  ReadColorTable(Stream, h, result);
  // Deeper pictures may carry a colour table too (a display hint). Inside a file the pixel
  // offset passes over it; a DIB without file header has to skip it.
  if (PixelOffset == 0 && h.BitCount > 8 && h.ColorsUsed > 0) {
    // Computed in 64 bits, as the colour count comes straight from the file and can be any 32-bit
    // number.
    const int64_t table = int64_t{h.ColorsUsed} * (h.CoreTable ? 3 : 4);
    if (table > Stream.Remaining()) Invalid();
    Stream.Seek(table, TSeekOrigin::soCurrent);
  }
  // An offset that points back into the headers or past the end is ignored; the pixels are then
  // taken from right behind the tables.
  if (PixelOffset > 0 && PixelOffset >= Stream.Position() && PixelOffset < End) Stream.SetPosition(PixelOffset);
  // Sizes from the header are checked before anything is allocated: uncompressed rows must be in
  // the stream, and every picture must fit in memory as 24 bits, the form the program works on.
  const bool rle = h.Compression == BI_RLE8 || h.Compression == BI_RLE4;
  if (!rle) {
    const auto fileBytes = MulWithin(AlignedBytes(h.Width, h.BitCount, 32), h.Height);
    if (!fileBytes || !CanYield(End - Stream.Position(), *fileBytes)) Invalid();
  }
  CheckBitmapSize(h.Width, h.Height, 24, SInvalidBitmap);
  // Run-length codes skip rows and columns for free: a few bytes can announce any size.
  if (rle) TLoadBudget(kUnboundedCodecBytes).ChargePicture(AlignedBytes(h.Width, 24, 32) * h.Height, h.Width, h.Height);
  // Has to come after the colour table, since the white fill searches it, and before ReadPixels,
  // which writes into the rows.
  result.SetSize(h.Width, h.Height);
  ReadPixels(Stream, h, result, End);
  Bitmap.TakeFrom(std::move(result));
}

}  // namespace

void ReadBmp(TStream& Stream, TBitmap& Bitmap) {
  const int64_t pixelOffset = ReadFileHeader(Stream);
  try {
    ReadDibAt(Stream, pixelOffset, Stream.Size(), Bitmap, 0);
  } catch (const EReadError&) {
    Invalid();  // a header cut short is a damaged picture, not a stream failure
  }
}

TPictureDimensions ReadBmpDimensions(TStream& Stream) {
  ReadFileHeader(Stream);
  try {
    // Only the headers are consumed, and the stream is not moved back; a caller that wants the
    // pixels afterwards must restore the position.
    const DibHeader h = ReadCheckedHeader(Stream);
    return {h.Width, h.Height};
  } catch (const EReadError&) {
    Invalid();
  }
}

void ReadDib(TStream& Stream, int64_t DibSize, TBitmap& Bitmap, int HeightOverride) {
  const int64_t start = Stream.Position();
  // A negative DibSize counts as zero, and one that reaches past the stream is cut to its end.
  const int64_t end = std::min(Stream.Size(), start + std::max<int64_t>(0, DibSize));
  // A view limited to the DIB, so the pixel reader cannot run into what follows.
  std::vector<uint8_t> block = ReadExactly(Stream, end - start, SInvalidBitmap);
  TSpanStream view(block);
  try {
    ReadDibAt(view, 0, static_cast<int64_t>(block.size()), Bitmap, HeightOverride);
  } catch (const EReadError&) {
    Invalid();
  }
  // The caller's stream ends up behind the bytes actually used, not behind DibSize, so data
  // following the pixels inside the block can be read next.
  Stream.SetPosition(start + view.Position());
}

void WriteBmp(TStream& Stream, const TBitmap& Bitmap) {
  const int w = Bitmap.Width(), h = Bitmap.Height();
  const TPixelFormat format = Bitmap.PixelFormat();
  const int bits = BitsPerPixel(format);
  const int colors = Bitmap.ColorTableSize();
  // Without masks ReadHeader would take 16-bit pixels for 5-5-5, so 5-6-5 has to state its own.
  const bool bitfields = format == pf16bit;
  const uint32_t headerBytes = 40 + (bitfields ? 12 : 0) + static_cast<uint32_t>(colors) * 4;
  // The same 32-bit padding as in memory, which allows whole rows to be written straight from
  // ScanLine.
  const int64_t rowBytes = AlignedBytes(w, bits, 32);
  const int64_t imageBytes = rowBytes * h;
  // File size and image size are 32-bit fields, so a larger picture is refused before the first
  // byte goes out.
  if (14 + headerBytes + imageBytes > std::numeric_limits<uint32_t>::max()) throw EWriteError(SWriteError);
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(14 + headerBytes));
  // Stores the low byte first whatever the machine's own order: 1078 = 0x0436 becomes 36 04.
  auto u16 = [&](uint32_t v) { out.push_back(static_cast<uint8_t>(v)); out.push_back(static_cast<uint8_t>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  out.push_back('B');
  out.push_back('M');
  u32(static_cast<uint32_t>(14 + headerBytes + imageBytes));
  u32(0);
  // Where the pixels start: 14 + 40 + 256 * 4 = 1078 for an 8-bit picture with a full table.
  u32(14 + headerBytes);
  u32(40);
  u32(static_cast<uint32_t>(w));
  // A positive height announces bottom-up rows, which is why the loop at the end runs from the
  // last row to the first.
  u32(static_cast<uint32_t>(h));
  u16(1);
  u16(static_cast<uint32_t>(bits));
  u32(bitfields ? BI_BITFIELDS : BI_RGB);
  u32(static_cast<uint32_t>(imageBytes));
  u32(0);
  u32(0);
  // Writes the table's real length, so a short palette is read back with the same number of
  // entries.
  u32(static_cast<uint32_t>(colors));
  u32(0);
  if (bitfields) {
    u32(0xF800);
    u32(0x07E0);
    u32(0x001F);
  }
  if (const TPalette* palette = Bitmap.GetPalette()) {
    for (const TPaletteEntry& e : palette->Entries()) {
      out.push_back(e.peBlue);
      out.push_back(e.peGreen);
      out.push_back(e.peRed);
      out.push_back(0);
    }
  }
  Stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
  for (int y = h - 1; y >= 0; --y) Stream.WriteBuffer(Bitmap.ScanLine(y), rowBytes);
}

}  // namespace colvarin
