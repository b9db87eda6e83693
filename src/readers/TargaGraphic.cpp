/*
 * Loads and saves Targa pictures straight into the bitmap's scan lines, whose rows are taken to
 * have the file's byte layout. Loading follows the file's order of header, ID text, colour map and
 * rows, because each part starts where the one before it ends. The pixel format and palette are
 * set first, then the announced size is weighed against the bytes left, and only then is the
 * bitmap sized and filled. Saving may convert the picture itself to a format that can be written,
 * and packs each row on its own.
 */
#include "readers/TargaGraphic.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/StreamBudget.h"
#include "readers/TargaFormat.h"

namespace colvarin {

namespace {

// Bytes per stored pixel; 15-bit pixels take two bytes like 16-bit ones. 0: not decoded.
int PixelBytes(uint8_t Depth) {
  switch (Depth) {
    case 8: return 1;
    case 15: case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

// Returns the palette and leaves the stream at the first row. Grey files get a ramp in which index
// and level agree; other files reach the map code only when the header says that a map is present.
TPalette ReadPalette(TStream& Stream, const TTargaHeader& Header) {
  std::vector<TPaletteEntry> entries;
  const size_t size = Header.ColorMapEntrySize == 24 ? 3 : Header.ColorMapEntrySize == 32 ? 4 : 2;
  if (Header.ImageType == 3 || Header.ImageType == 11) {
    // A map stored in a grey file is passed over: the rows follow it.
    if (Header.ColorMapType == 1)
      Stream.Seek(int64_t{Header.ColorMapLength} * static_cast<int64_t>(size), TSeekOrigin::soCurrent);
    for (int i = 0; i < 256; ++i) {
      const auto g = static_cast<uint8_t>(i);
      entries.push_back({g, g, g, 0});
    }
    return TPalette(std::move(entries));
  }
  // The whole map is read even if it has more entries than a palette can keep; otherwise the rows
  // would be read from inside the map.
  std::vector<uint8_t> map(Header.ColorMapLength * size);
  Stream.ReadBuffer(map.data(), static_cast<int64_t>(map.size()));
  const size_t kept = std::min<size_t>(Header.ColorMapLength, kMaxPaletteEntries);
  for (size_t i = 0; i < kept; ++i) {
    const TTargaColor c = TargaMapColor(std::span<const uint8_t>(&map[i * size], size));
    entries.push_back({c.Red, c.Green, c.Blue, 0});
  }
  return TPalette(std::move(entries));
}

}  // namespace

// Reads only the header, so the size is what the file announces, not yet checked against its
// contents.
std::optional<TPictureDimensions> TTargaGraphic::ReadDimensions(TStream& Stream) {
  std::array<uint8_t, TTargaHeader::kSize> raw;
  Stream.ReadBuffer(raw.data(), raw.size());
  TTargaHeader header;
  header.Read(raw);
  return TPictureDimensions{header.Width, header.Height};
}

void TTargaGraphic::LoadFromStream(TStream& Stream) {
  std::array<uint8_t, TTargaHeader::kSize> raw;
  Stream.ReadBuffer(raw.data(), raw.size());
  TTargaHeader header;
  header.Read(raw);
  const bool topDown = (header.ImageDescriptor & 0x20) != 0;
  ImageID_.assign(header.IDLength, '\0');
  Stream.ReadBuffer(ImageID_.data(), header.IDLength);

  switch (header.PixelDepth) {
    case 8: SetPixelFormat(pf8bit); break;
    case 15: case 16: SetPixelFormat(pf15bit); break;
    case 24: SetPixelFormat(pf24bit); break;
    case 32: SetPixelFormat(pf32bit); break;
    default: break;
  }
  // Grey files come here even without a map, since their 8-bit pixels still need the grey ramp.
  if (header.ColorMapType == 1 || header.ImageType == 3 || header.ImageType == 11) {
    const TPalette palette = ReadPalette(Stream, header);
    SetPalette(&palette);
  }

  const int width = header.Width;
  const int height = header.Height;
  const int bpp = PixelBytes(header.PixelDepth);
  const size_t rowSize = static_cast<size_t>(width) * bpp;
  // When neither flag is set, through an unlisted image type or pixel depth, the picture still
  // gets its size but no rows are read.
  const bool plain = header.ImageType >= 1 && header.ImageType <= 3 && bpp > 0;
  const bool packed = header.ImageType >= 9 && header.ImageType <= 11 && bpp > 0;
  // Uncompressed rows that the file cannot hold would fail when read: fail before allocating.
  // A colour map passed over past the end of a grey file leaves nothing to read, not even an empty picture.
  const bool pastEnd = Stream.Remaining() < 0;
  if (plain && (pastEnd || !CanYield(Stream, static_cast<int64_t>(rowSize) * height)))
    throw Exception(STargaInvalidImage);
  if (!TargaSizeFitsStream(width, height, header.ImageType, Stream.Remaining())) throw Exception(STargaInvalidImage);
  // Going through an empty size makes the next call a real change even when the old picture had
  // the same dimensions.
  SetSize(0, 0);
  SetSize(width, height);

  if (plain) {
    for (int i = 0; i < height; ++i) {
      uint8_t* line = ScanLine(topDown ? i : height - 1 - i);
      if (Stream.Read(line, static_cast<int64_t>(rowSize)) != static_cast<int64_t>(rowSize))
        throw Exception(STargaInvalidImage);
    }
  } else if (packed) {
    // Twice the row is the longest packed form: 8-bit pixels in packets of one pixel take two
    // bytes each.
    std::vector<uint8_t> buffer(2 * rowSize);
    for (int i = 0; i < height; ++i) {
      const int64_t at = Stream.Position();
      const auto got = static_cast<size_t>(std::max<int64_t>(0, Stream.Read(buffer.data(), static_cast<int64_t>(buffer.size()))));
      // A packed file that ends early keeps the rows decoded so far, while a short plain row
      // raises an exception.
      if (got == 0) break;
      uint8_t* line = ScanLine(topDown ? i : height - 1 - i);
      const TTargaPacketResult r = DecodeTargaPackets({buffer.data(), got}, {line, rowSize}, bpp);
      // The read usually runs into later rows, so the stream goes back to the end of the packets
      // used: if 200 bytes were read and 2 consumed, the next row starts at 2.
      Stream.SetPosition(at + static_cast<int64_t>(r.Consumed));
    }
  }
  Changed();
}

void TTargaGraphic::SaveToStream(TStream& Stream) {
  if (PixelFormat() == pf1bit || PixelFormat() == pf4bit) {
    // With no handler set, the answer counts as a refusal. The conversion changes this picture,
    // not a copy.
    if (!ConfirmConversion || !ConfirmConversion(STargaConvertQuestion)) return;
    SetPixelFormat(pf8bit);
  }
  const bool indexed = PixelFormat() == pf8bit;
  if (!indexed && PixelFormat() != pf15bit && PixelFormat() != pf16bit && PixelFormat() != pf24bit)
    SetPixelFormat(pf32bit);
  const int bits = BitCount();
  const int bpp = bits / 8;
  TTargaHeader header;
  // The length field is one byte, so a longer ID is cut to its first 255 bytes.
  header.IDLength = static_cast<uint8_t>(std::min<size_t>(ImageID_.size(), 255));
  header.ImageType = indexed ? 9 : 10;
  if (indexed) {
    header.ColorMapType = 1;
    header.ColorMapLength = 256;
    header.ColorMapEntrySize = 24;
  }
  header.Width = static_cast<uint16_t>(Width());
  header.Height = static_cast<uint16_t>(Height());
  header.PixelDepth = static_cast<uint8_t>(bits == 16 ? 16 : bits);
  // Rows go from the top down; our scan lines always lie top-down in memory.
  if (Height() > 1 && ScanLine(1) > ScanLine(0)) header.ImageDescriptor = 0x20;
  try {
    header.Write(Stream);
    Stream.WriteBuffer(ImageID_.data(), header.IDLength);
    if (indexed) {
      // The header promises 256 entries, so the full map is written; those the palette lacks stay
      // black.
      std::vector<uint8_t> map(256 * 3, 0);
      const TPalette* palette = GetPalette();
      for (int i = 0; palette && i < std::min(palette->Count(), 256); ++i) {
        map[3 * static_cast<size_t>(i)] = (*palette)[i].peBlue;
        map[3 * static_cast<size_t>(i) + 1] = (*palette)[i].peGreen;
        map[3 * static_cast<size_t>(i) + 2] = (*palette)[i].peRed;
      }
      Stream.WriteBuffer(map);
    }
    std::vector<uint8_t> packets;
    for (int y = 0; y < Height(); ++y) {
      packets.clear();
      // Starting anew for each row keeps packets from crossing rows, which the loader relies on
      // when it decodes row by row.
      EncodeTargaPackets({ScanLine(y), static_cast<size_t>(Width()) * bpp}, bpp, packets);
      Stream.WriteBuffer(packets);
    }
  } catch (const EWriteError&) {
    throw Exception(STargaWriteFailed);
  }
}

}  // namespace colvarin
