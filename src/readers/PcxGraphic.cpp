/*
 * Decodes a PCX stream straight into the bitmap the class derives from. After the header check the
 * end of the stream is probed for a palette, the palette is chosen, the rows are unpacked into one
 * buffer and then copied line by line into the bitmap. A stored row holds its planes one after
 * another, BytesPerLine bytes each, and the last step merges them into pixels. Reading the
 * dimensions uses the same header check and stops there.
 */
#include "readers/PcxGraphic.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/IndexUnpack.h"
#include "platform/OutOfMemory.h"
#include "platform/StreamBudget.h"
#include "readers/GreyRamp.h"
#include "readers/PcxFile.h"
#include "readers/decoders/RunLengthDecoders.h"

namespace colvarin {

namespace {

// A run of at most 63 bytes costs two packed bytes.
constexpr TExpansion kPCXExpansion{32, 1};

TPixelFormat FormatOf(const TPCXHeader& H) {
  if (H.BitsPerPixel == 1 && H.NPlanes == 1) return pf1bit;
  if (H.BitsPerPixel == 1 && H.NPlanes == 4) return pf4bit;
  if (H.BitsPerPixel == 8 && H.NPlanes == 1) return pf8bit;
  if (H.BitsPerPixel == 8 && H.NPlanes == 3) return pf24bit;
  throw Exception(SPCXWrongPixelFormat);
}

// Three bytes make one entry, so the 48-byte header map gives 16 colours and the 768-byte block
// 256.
TPalette Triples(std::span<const uint8_t> Rgb) {
  std::vector<TPaletteEntry> entries(Rgb.size() / 3);
  for (size_t k = 0; k < entries.size(); ++k) entries[k] = {Rgb[3 * k], Rgb[3 * k + 1], Rgb[3 * k + 2], 0};
  return TPalette(std::move(entries));
}

// The header, its sizes checked against each other before anything is copied.
TPCXHeader ReadCheckedHeader(TStream& Stream) {
  std::array<uint8_t, TPCXHeader::kSize> raw;
  Stream.ReadBuffer(raw);
  TPCXHeader header;
  header.Read(raw);
  if (header.Manufacturer != 10 && header.Manufacturer != 205) throw Exception(SPCXNotPCX);
  // Called for its exception alone: a layout without a matching pixel format is refused before any
  // size is worked out.
  FormatOf(header);
  if (header.XMax < header.XMin || header.YMax < header.YMin) throw Exception(SPCXNotPCX);
  const int width = header.XMax - header.XMin + 1;
  // Ten one-bit pixels need (10 + 7) / 8 = 2 bytes. A BytesPerLine below this would let the row
  // copies in LoadFromStream read past their plane.
  const int64_t planeRow = header.BitsPerPixel == 1 ? (int64_t{width} + 7) / 8 : width;
  if (header.BytesPerLine < planeRow) throw Exception(SPCXNotPCX);
  return header;
}

}  // namespace

std::optional<TPictureDimensions> TPCXGraphic::ReadDimensions(TStream& Stream) {
  const TPCXHeader header = ReadCheckedHeader(Stream);
  return TPictureDimensions{header.XMax - header.XMin + 1, header.YMax - header.YMin + 1};
}

void TPCXGraphic::LoadFromStream(TStream& Stream) {
  FreeImage();
  const TPCXHeader header = ReadCheckedHeader(Stream);
  const TPixelFormat format = FormatOf(header);
  const int width = header.XMax - header.XMin + 1;
  const int height = header.YMax - header.YMin + 1;
  const int64_t planeRow = header.BitsPerPixel == 1 ? (int64_t{width} + 7) / 8 : width;
  // With 4 planes of 80 bytes a row takes 320 bytes, and plane p of row y begins at y * 320 + p *
  // 80.
  const int64_t rowSize = int64_t{header.NPlanes} * header.BytesPerLine;
  CheckBitmapSize(width, height, BitsPerPixel(format), SPCXNotPCX);

  // An 8-bit picture may end with its palette: 12, then 768 bytes of red, green, blue.
  const int64_t dataStart = Stream.Position();
  const int64_t end = Stream.Size();
  std::array<uint8_t, 768> block{};
  bool hasBlock = false;
  // The block lies behind the pixel data but is needed first, so the stream jumps to it and back.
  // Without the marker those bytes stay part of the pixel data.
  if (format == pf8bit && end - kPCXPaletteBlockSize >= dataStart) {
    Stream.SetPosition(end - kPCXPaletteBlockSize);
    hasBlock = Stream.ReadByte() == kPCXPaletteMarker;
    if (hasBlock) Stream.ReadBuffer(block);
    Stream.SetPosition(dataStart);
  }

  SetPixelFormat(format);
  if (format != pf24bit) {
    TPalette palette;
    // Version 3 with more than one bit per pixel takes the system colours even when a block was
    // found; the block is still left out of the data length below.
    if (header.Version == 3 && header.BitsPerPixel * header.NPlanes > 1)
      palette = SystemPalette16();
    else if (format == pf1bit)
      palette = TPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    else if (format == pf4bit)
      palette = header.PaletteInfo == 2 ? GreyRamp(16, 16) : Triples(header.ColorMap);
    else
      // Without a palette block the picture is taken as grey, whatever PaletteInfo says.
      palette = hasBlock ? Triples(block) : GreyRamp(256, 1);
    SetPalette(&palette);
  }

  // The palette block is not pixel data; a file without one keeps all its bytes.
  const int64_t dataLength = end - dataStart - (hasBlock ? kPCXPaletteBlockSize : 0);
  const int64_t needed = rowSize * height;
  std::vector<uint8_t> rows;
  if (header.Encoding == 1) {
    // Data too short for the declared rows is refused before the buffer for them is allocated.
    if (!CanYield(dataLength, needed, kPCXExpansion)) throw EReadError(SReadError);
    const std::vector<uint8_t> packed = ReadExactly(Stream, dataLength, SPCXNotPCX);
    rows = AllocateBytes(needed);
    TPCXRLE().Decode(packed, rows);
  } else {
    if (!CanYield(dataLength, needed)) throw EReadError(SReadError);
    // Raw rows need no decoding: exactly the needed bytes are read, and whatever follows them
    // stays unread.
    rows = ReadExactly(Stream, needed, SPCXNotPCX);
  }

  // The size is set only once all rows are in memory, so data that is too short raises its
  // exception before this point.
  SetSize(width, height);
  const size_t bytesPerLine = header.BytesPerLine;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rows.data() + static_cast<size_t>(y) * static_cast<size_t>(rowSize);
    uint8_t* line = ScanLine(y);
    switch (format) {
      case pf1bit: std::memcpy(line, row, static_cast<size_t>(planeRow)); break;
      case pf8bit: std::memcpy(line, row, static_cast<size_t>(width)); break;
      case pf4bit: {
        // Plane p gives bit p of each pixel.
        const std::span<uint8_t> out = Row(y);
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
          unsigned index = 0;
          // A pixel whose bit is set in planes 0 and 2 gets the index 1 | 4 = 5.
          for (size_t p = 0; p < 4; ++p) index |= IndexAt({row + p * bytesPerLine, bytesPerLine}, x, 1) << p;
          SetIndexAt(out, x, 4, index);
        }
        break;
      }
      default:
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
          // The planes are stored as red, green, blue, while a bitmap pixel is laid out as blue,
          // green, red.
          line[3 * x] = row[2 * bytesPerLine + x];
          line[3 * x + 1] = row[bytesPerLine + x];
          line[3 * x + 2] = row[x];
        }
        break;
    }
  }
  Changed();
}

}  // namespace colvarin
