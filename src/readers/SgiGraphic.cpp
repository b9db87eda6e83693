#include "readers/SgiGraphic.h"

#include <array>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"
#include "platform/StreamBudget.h"
#include "readers/decoders/RunLengthDecoders.h"

namespace colvarin {

namespace {

constexpr uint16_t kMagic = 474;
constexpr int64_t kHeaderSize = 512;
// A repeat packet of two samples gives up to 127 of them.
constexpr TExpansion kSGIExpansion{64, 1};

struct TSGIHeader {
  bool RunLength = false;
  int BytesPerChannel = 1;
  int XSize = 0, YSize = 0, ZSize = 0;

  void Read(TStream& Stream) {
    std::array<uint8_t, kHeaderSize> b;
    Stream.ReadBuffer(b);
    if (LoadBE16(b, 0) != kMagic) throw Exception(SSGIInvalid);
    RunLength = b[2] == 1;
    BytesPerChannel = b[3];
    // Dimension (offset 4) is not used: the z size says how many channels there are.
    XSize = LoadBE16(b, 6);
    YSize = LoadBE16(b, 8);
    ZSize = LoadBE16(b, 10);
    if (ZSize == 0 || (BytesPerChannel != 1 && BytesPerChannel != 2)) throw Exception(SSGIInvalid);
  }

  int Channels() const { return ZSize == 3 || ZSize == 4 ? ZSize : 1; }
  TPixelFormat Format() const { return ZSize == 3 ? pf24bit : ZSize == 4 ? pf32bit : pf8bit; }
};

TPalette GreyRamp() {
  std::vector<TPaletteEntry> entries(256);
  for (size_t k = 0; k < 256; ++k) entries[k] = {uint8_t(k), uint8_t(k), uint8_t(k), 0};
  return TPalette(std::move(entries));
}

std::vector<uint32_t> ReadTable(TStream& Stream, size_t Count) {
  const std::vector<uint8_t> raw = ReadExactly(Stream, static_cast<int64_t>(4 * Count), SSGIInvalid);
  std::vector<uint32_t> table(Count);
  for (size_t i = 0; i < Count; ++i) table[i] = LoadBE32(raw, 4 * i);
  return table;
}

}  // namespace

void TSGIGraphic::LoadFromStream(TStream& Stream) {
  FreeImage();
  BasePosition_ = Stream.Position();
  TSGIHeader header;
  header.Read(Stream);
  const int w = header.XSize, h = header.YSize, channels = header.Channels();
  const size_t bpc = static_cast<size_t>(header.BytesPerChannel);
  CheckBitmapSize(w, h, BitsPerPixel(header.Format()), SSGIInvalid);

  const size_t rows = static_cast<size_t>(h) * static_cast<size_t>(header.ZSize);
  std::vector<uint32_t> offsets, lengths;
  const int64_t samples = int64_t{w} * h * channels;
  if (header.RunLength) {
    if (!CanYield(Stream, 8 * static_cast<int64_t>(rows))) throw EReadError(SReadError);
    offsets = ReadTable(Stream, rows);
    lengths = ReadTable(Stream, rows);
    if (!CanYield(Stream.Size() - BasePosition_, samples * static_cast<int64_t>(bpc), kSGIExpansion))
      throw EReadError(SReadError);
  } else if (!CanYield(Stream.Size() - BasePosition_ - kHeaderSize, samples * static_cast<int64_t>(bpc))) {
    throw EReadError(SReadError);
  }

  SetPixelFormat(header.Format());
  if (header.Format() == pf8bit) {
    const TPalette grey = GreyRamp();
    SetPalette(&grey);
  }
  SetSize(w, h);
  if (Empty()) {
    Changed();
    return;
  }

  // One channel row as stored, and as one byte a pixel.
  const size_t storedRow = static_cast<size_t>(w) * bpc;
  std::vector<uint8_t> packed(storedRow * 3);
  std::vector<uint8_t> channel(static_cast<size_t>(w));
  TSGIRLE decoder(header.BytesPerChannel);
  const size_t step = static_cast<size_t>(channels);
  // Channels 0, 1, 2 are red, green, blue; the bitmap holds blue, green, red, alpha.
  static constexpr size_t kPlace[4] = {2, 1, 0, 3};

  for (int i = 0; i < h; ++i) {
    uint8_t* line = ScanLine(h - 1 - i);
    for (int c = 0; c < channels; ++c) {
      if (header.RunLength) {
        const size_t index = static_cast<size_t>(i) + static_cast<size_t>(c) * static_cast<size_t>(h);
        // A row that claims more bytes than a row can take is not a row of this picture.
        if (lengths[index] > packed.size()) throw Exception(SSGIInvalid);
        Stream.SetPosition(BasePosition_ + offsets[index]);
        Stream.ReadBuffer(packed.data(), lengths[index]);
        decoder.Decode(std::span(packed).first(lengths[index]), channel);
      } else {
        Stream.SetPosition(BasePosition_ + kHeaderSize +
                           (int64_t{c} * h + i) * static_cast<int64_t>(storedRow));
        Stream.ReadBuffer(packed.data(), static_cast<int64_t>(storedRow));
        // Two-byte samples keep their high byte, the first.
        for (size_t x = 0; x < channel.size(); ++x) channel[x] = packed[x * bpc];
      }
      if (channels == 1) {
        std::copy(channel.begin(), channel.end(), line);
        continue;
      }
      uint8_t* out = line + kPlace[c];
      for (size_t x = 0; x < channel.size(); ++x, out += step) *out = channel[x];
    }
  }
  Changed();
}

}  // namespace colvarin
