/*
 * Decodes an SGI picture, whose channels are stored as separate planes, into an interleaved bitmap
 * or an 8-bit grey one. ReadHeader rejects what cannot be decoded, and the z size then sets the
 * channel count and the pixel format. Run-length rows are found through two tables behind the
 * header, verbatim rows by calculation. In both cases one channel row is brought to a byte a pixel
 * and then spread into the scan line.
 */
#include "readers/SgiGraphic.h"

#include <array>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"
#include "platform/StreamBudget.h"
#include "readers/GreyRamp.h"
#include "readers/SgiFormat.h"
#include "readers/decoders/RunLengthDecoders.h"

namespace colvarin {

namespace {

// A repeat packet of two samples gives up to 127 of them.
constexpr TExpansion kSGIExpansion{64, 1};

int ChannelsOf(const TSGIHeader& H) { return H.ZSize == 3 || H.ZSize == 4 ? H.ZSize : 1; }
TPixelFormat FormatOf(const TSGIHeader& H) { return H.ZSize == 3 ? pf24bit : H.ZSize == 4 ? pf32bit : pf8bit; }

std::vector<uint32_t> ReadTable(TStream& Stream, size_t Count) {
  const std::vector<uint8_t> raw = ReadExactly(Stream, static_cast<int64_t>(4 * Count), SSGIInvalid);
  std::vector<uint32_t> table(Count);
  for (size_t i = 0; i < Count; ++i) table[i] = LoadBE32(raw, 4 * i);
  return table;
}


TSGIHeader ReadHeader(TStream& Stream) {
  std::array<uint8_t, TSGIHeader::kSize> raw;
  Stream.ReadBuffer(raw);
  TSGIHeader header;
  header.Read(raw);
  if (header.Magic != kSGIMagic) throw Exception(SSGIInvalid);
  // A z size of zero would leave no channel to read. The sample width later serves as the step
  // from one sample to the next, so nothing but 1 and 2 may pass.
  if (header.ZSize == 0 || (header.BytesPerChannel != 1 && header.BytesPerChannel != 2)) throw Exception(SSGIInvalid);
  return header;
}

}  // namespace

std::optional<TPictureDimensions> TSGIGraphic::ReadDimensions(TStream& Stream) {
  const TSGIHeader header = ReadHeader(Stream);
  return TPictureDimensions{header.XSize, header.YSize};
}

void TSGIGraphic::LoadFromStream(TStream& Stream) {
  FreeImage();
  BasePosition_ = Stream.Position();
  const TSGIHeader header = ReadHeader(Stream);
  const bool runLength = header.Storage == 1;
  const int w = header.XSize, h = header.YSize, channels = ChannelsOf(header);
  const size_t bpc = static_cast<size_t>(header.BytesPerChannel);
  CheckBitmapSize(w, h, BitsPerPixel(FormatOf(header)), SSGIInvalid);

  // Both tables have an entry for each row of each stored channel, so the z size counts here, not
  // the channels shown: 100 rows with a z size of 5 give 500 entries, though only the first 100
  // are used. A smaller count would look for the lengths too early.
  const size_t rows = static_cast<size_t>(h) * static_cast<size_t>(header.ZSize);
  std::vector<uint32_t> offsets, lengths;
  const int64_t samples = int64_t{w} * h * channels;
  if (runLength) {
    // Four bytes a row in each table must be there before memory for the tables is taken.
    if (!CanYield(Stream, 8 * static_cast<int64_t>(rows))) throw EReadError(SReadError);
    offsets = ReadTable(Stream, rows);
    lengths = ReadTable(Stream, rows);
    if (!CanYield(Stream.Size() - BasePosition_, samples * static_cast<int64_t>(bpc), kSGIExpansion))
      throw EReadError(SReadError);
  } else if (!CanYield(Stream.Size() - BasePosition_ - TSGIHeader::kSize, samples * static_cast<int64_t>(bpc))) {
    throw EReadError(SReadError);
  }

  SetPixelFormat(FormatOf(header));
  if (FormatOf(header) == pf8bit) {
    const TPalette grey = GreyRamp();
    SetPalette(&grey);
  }
  SetSize(w, h);
  // An empty bitmap has no scan lines to fill, so the load ends here but still reports the change.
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
      if (runLength) {
        // The tables list all rows of channel 0, then all of channel 1: with 100 rows, row 5 of
        // channel 1 is entry 105.
        const size_t index = static_cast<size_t>(i) + static_cast<size_t>(c) * static_cast<size_t>(h);
        // A row that claims more bytes than a row can take is not a row of this picture.
        if (lengths[index] > packed.size()) throw Exception(SSGIInvalid);
        Stream.SetPosition(BasePosition_ + offsets[index]);
        Stream.ReadBuffer(packed.data(), lengths[index]);
        decoder.Decode(std::span(packed).first(lengths[index]), channel);
      } else {
        // Verbatim planes follow the header one after another. With 200 two-byte samples a stored
        // row takes 400 bytes, so with 100 rows, row 5 of channel 1 starts 512 + 105 * 400 = 42512
        // bytes from the base.
        Stream.SetPosition(BasePosition_ + TSGIHeader::kSize +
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
