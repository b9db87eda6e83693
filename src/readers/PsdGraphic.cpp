#include "readers/PsdGraphic.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/LoadBudget.h"
#include "platform/OutOfMemory.h"
#include "platform/StreamBudget.h"
#include "readers/PsdFormat.h"
#include "readers/TiffRows.h"
#include "readers/decoders/RunLengthDecoders.h"

namespace colvarin {

namespace {

// PackBits gives at most 128 bytes for a pair of packed bytes.
constexpr TExpansion kPackBitsExpansion{64, 1};

bool SingleChannel(const TPSDHeader& H) {
  return H.Mode == pmBitmap || H.Mode == pmGrey || H.Mode == pmIndexed || H.Mode == pmDuotone;
}
bool MultiChannel(const TPSDHeader& H) { return H.Mode == pmRGB || H.Mode == pmCMYK || H.Mode == pmLab; }
// The planes the merged picture takes its colours from.
int ColourPlanes(const TPSDHeader& H) { return H.Mode == pmCMYK ? 4 : MultiChannel(H) ? 3 : 1; }

// A picture whose channels or depth its mode cannot hold is not read as if it could.
bool Fits(const TPSDHeader& H) {
  if (!SingleChannel(H) && !MultiChannel(H)) return true;  // other modes: nothing is decoded
  if (H.Channels < ColourPlanes(H)) return false;
  switch (H.Mode) {
    case pmBitmap: return H.Depth == 1;
    case pmIndexed: return H.Depth == 8;
    default: return H.Depth == 8 || H.Depth == 16;
  }
}

// Stored bytes of one row of one channel.
int64_t ChannelRowBytes(const TPSDHeader& H) {
  return H.Depth == 1 ? (int64_t{H.Width} + 7) / 8 : int64_t{H.Width} * (H.Depth / 8);
}

TPixelFormat FormatOf(int Mode) {
  switch (Mode) {
    case pmBitmap: return pf1bit;
    case pmGrey: case pmIndexed: case pmDuotone: return pf8bit;
    case pmRGB: case pmCMYK: case pmLab: return pf24bit;
    default: return pfDevice;
  }
}

[[noreturn]] void ReadPastEnd() { throw EReadError(SReadError); }

uint32_t ReadBE32(TStream& Stream) {
  std::array<uint8_t, 4> b;
  Stream.ReadBuffer(b);
  return LoadBE32(b);
}

uint16_t ReadBE16(TStream& Stream) {
  std::array<uint8_t, 2> b;
  Stream.ReadBuffer(b);
  return LoadBE16(b);
}

TPalette PaletteOf(const TPSDHeader& Header, const std::array<uint8_t, 768>& Table) {
  if (Header.Depth == 1) return TPalette({{255, 255, 255, 0}, {0, 0, 0, 0}});
  std::vector<TPaletteEntry> entries(256);
  const bool grey = Header.Mode == pmGrey || Header.Mode == pmDuotone;
  for (size_t k = 0; k < 256; ++k) {
    const auto g = static_cast<uint8_t>(k);
    entries[k] = grey ? TPaletteEntry{g, g, g, 0} : TPaletteEntry{Table[k], Table[256 + k], Table[512 + k], 0};
  }
  return TPalette(std::move(entries));
}

// The byte counts of the first Rows channel rows, one 16-bit count each.
std::vector<int64_t> RowCounts(std::span<const uint8_t> Table, int64_t Rows) {
  std::vector<int64_t> counts(static_cast<size_t>(Rows));
  for (size_t r = 0; r < counts.size(); ++r) counts[r] = LoadBE16(Table, 2 * r);
  return counts;
}

// 16-bit samples keep their high byte, the first of each big-endian pair.
void HighBytes(std::span<const uint8_t> Samples, std::span<uint8_t> Out) {
  for (size_t i = 0; i < Out.size(); ++i) Out[i] = Samples[2 * i];
}


TPSDHeader ReadHeader(TStream& Stream) {
  std::array<uint8_t, TPSDHeader::kSize> raw;
  Stream.ReadBuffer(raw);
  TPSDHeader header;
  header.Read(raw);
  if (std::memcmp(header.Signature.data(), "8BPS", 4) != 0 || !Fits(header)) throw Exception(SPSDInvalid);
  return header;
}

}  // namespace

std::optional<TPictureDimensions> TPSDGraphic::ReadDimensions(TStream& Stream) {
  const TPSDHeader header = ReadHeader(Stream);
  if (header.Width > uint32_t{INT_MAX} || header.Height > uint32_t{INT_MAX}) PictureTooLarge(header.Width, header.Height);
  return TPictureDimensions{static_cast<int>(header.Width), static_cast<int>(header.Height)};
}

void TPSDGraphic::LoadFromStream(TStream& Stream) {
  FreeImage();
  const TPSDHeader header = ReadHeader(Stream);
  const TPixelFormat format = FormatOf(header.Mode);
  if (format != pfDevice) SetPixelFormat(format);
  CheckBitmapSize(header.Width, header.Height, BitsPerPixel(format), SPSDInvalid);

  // Colour mode data: an indexed picture's colour table; only its first 768 bytes are a table.
  const int64_t modeData = ReadBE32(Stream);
  if (header.Mode == pmIndexed) {
    ColorTable_.fill(0);
    const int64_t kept = std::min<int64_t>(modeData, static_cast<int64_t>(ColorTable_.size()));
    Stream.ReadBuffer(ColorTable_.data(), kept);
    SkipExactly(Stream, modeData - kept);
  } else {
    SkipExactly(Stream, modeData);
  }
  if (SingleChannel(header)) {
    const TPalette palette = PaletteOf(header, ColorTable_);
    SetPalette(&palette);
  }
  SkipExactly(Stream, ReadBE32(Stream));  // image resources
  SkipExactly(Stream, ReadBE32(Stream));  // layers and masks
  const bool packed = ReadBE16(Stream) == 1;

  const int width = static_cast<int>(header.Width), height = static_cast<int>(header.Height);
  if (!SingleChannel(header) && !MultiChannel(header)) {
    // Nothing is decoded, but the picture is only as large as the file could fill.
    const int64_t row = (int64_t{header.Width} * std::max<int64_t>(header.Depth, 1) + 7) / 8;
    const int64_t stored = MulWithin(row, height * std::max<int64_t>(header.Channels, 1)).value_or(-1);
    if (packed ? !CanYield(Stream, stored, kPackBitsExpansion) : !CanYield(Stream, stored)) ReadPastEnd();
    SetSize(width, height);
    Changed();
    return;
  }

  const int64_t rowBytes = ChannelRowBytes(header);
  const int64_t planes = ColourPlanes(header);
  const int64_t usedRows = planes * height;
  std::vector<int64_t> counts;
  if (packed) {
    const std::vector<uint8_t> table = ReadExactlyOrFail(Stream, 2 * int64_t{header.Channels} * height);
    counts = RowCounts(table, usedRows);
  }
  const int64_t packedBytes = std::accumulate(counts.begin(), counts.end(), int64_t{0});
  const int64_t planeBytes = rowBytes * height;
  if (packed ? !CanYield(packedBytes, planes * planeBytes, kPackBitsExpansion) : !CanYield(Stream, planes * planeBytes))
    ReadPastEnd();
  // The planes the picture needs, unpacked; the channels after them are not read.
  std::vector<uint8_t> data;
  if (packed) {
    const std::vector<uint8_t> source = ReadExactlyOrFail(Stream, packedBytes);
    data = AllocateBytes(planes * planeBytes);
    TPackbitsRLE decoder;
    if (SingleChannel(header)) {
      // Row by row, each from its own count of packed bytes.
      size_t at = 0;
      for (int64_t r = 0; r < height; ++r) {
        const size_t n = static_cast<size_t>(counts[static_cast<size_t>(r)]);
        decoder.Decode(std::span(source).subspan(at, n),
                       std::span(data).subspan(static_cast<size_t>(r * rowBytes), static_cast<size_t>(rowBytes)));
        at += n;
      }
    } else {
      decoder.Decode(source, data);
    }
  } else {
    data = ReadExactlyOrFail(Stream, planes * planeBytes);
  }

  SetSize(width, height);
  if (Empty()) {
    Changed();
    return;
  }
  const size_t w = static_cast<size_t>(width);
  const size_t row = static_cast<size_t>(rowBytes);
  if (SingleChannel(header)) {
    for (int y = 0; y < height; ++y) {
      const std::span<const uint8_t> stored = std::span(data).subspan(static_cast<size_t>(y) * row, row);
      if (header.Depth == 16)
        HighBytes(stored, Row(y).first(w));
      else
        std::memcpy(ScanLine(y), stored.data(), row);
    }
    Changed();
    return;
  }

  // Plane rows interleaved into pixels, then converted as the TIFF reader converts them.
  const int bytesPerSample = header.Depth / 8;
  const size_t pixelBytes = static_cast<size_t>(planes) * static_cast<size_t>(bytesPerSample);
  std::vector<uint8_t> interleaved(w * pixelBytes);
  TTIFFSamples samples{width, static_cast<int>(planes), header.Depth, true};
  for (int y = 0; y < height; ++y) {
    for (size_t p = 0; p < static_cast<size_t>(planes); ++p) {
      const uint8_t* plane = data.data() + p * static_cast<size_t>(planeBytes) + static_cast<size_t>(y) * row;
      uint8_t* out = interleaved.data() + p * static_cast<size_t>(bytesPerSample);
      for (size_t x = 0; x < w; ++x, out += pixelBytes, plane += bytesPerSample) {
        out[0] = plane[0];
        if (bytesPerSample == 2) out[1] = plane[1];
      }
    }
    switch (header.Mode) {
      case pmRGB: TIFFRowRGBToBGR(interleaved, Row(y), samples); break;
      case pmCMYK:
        // Photoshop stores ink as 255 - amount.
        for (uint8_t& v : interleaved) v = static_cast<uint8_t>(255 - v);
        TIFFRowCMYKToBGR(interleaved, Row(y), samples);
        break;
      default: {
        // Lab: a* and b* are stored offset by 128; the conversion takes 8-bit samples.
        TTIFFSamples lab{width, 3, 8, false};
        if (bytesPerSample == 2) {
          for (size_t i = 0; i < 3 * w; ++i) interleaved[i] = interleaved[2 * i];
        }
        for (size_t x = 0; x < w; ++x) {
          interleaved[3 * x + 1] = static_cast<uint8_t>(interleaved[3 * x + 1] - 128);
          interleaved[3 * x + 2] = static_cast<uint8_t>(interleaved[3 * x + 2] - 128);
        }
        TIFFRowLabToBGR(std::span(interleaved).first(3 * w), Row(y), lab);
        break;
      }
    }
  }
  Changed();
}

}  // namespace colvarin
