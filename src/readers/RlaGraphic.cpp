/*
 * Decodes a Wavefront RLA picture into a 24-bit or 32-bit bitmap. ReadHeader checks the fixed
 * header and SizeOf turns its active window into a size; ReadDimensions and LoadFromStream both
 * rely on them. The load then reads a table of row offsets, weighs the stream's size against the
 * pixels before it allocates the bitmap, and unpacks each row one channel after another.
 */
#include "readers/RlaGraphic.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/StreamBudget.h"
#include "readers/RlaFormat.h"
#include "readers/decoders/RunLengthDecoders.h"

namespace colvarin {

namespace {

// A repeat packet of two bytes gives up to 128 of them.
constexpr TExpansion kRLAExpansion{64, 1};


TRLAHeader ReadHeader(TStream& Stream) {
  std::array<uint8_t, TRLAHeader::kSize> raw;
  Stream.ReadBuffer(raw);
  TRLAHeader header;
  header.Read(raw);
  if (header.ColourChannels != 3 && header.ColourChannels != 4) throw Exception(SRLANotRGB);
  if (header.ActiveRight < header.ActiveLeft) throw Exception(SRLAInvalidWindow);
  return header;
}

TPictureDimensions SizeOf(const TRLAHeader& Header) {
  // Both edges of the window belong to the picture, hence the + 1: left 0 and right 639 give 640
  // columns. Bottom and top may come in either order, so only their distance counts.
  return {Header.ActiveRight - Header.ActiveLeft + 1, std::abs(Header.ActiveBottom - Header.ActiveTop) + 1};
}

}  // namespace

std::optional<TPictureDimensions> TRLAGraphic::ReadDimensions(TStream& Stream) { return SizeOf(ReadHeader(Stream)); }

void TRLAGraphic::LoadFromStream(TStream& Stream) {
  FreeImage();
  const int64_t start = Stream.Position();
  const TRLAHeader header = ReadHeader(Stream);
  const int bottom = header.ActiveBottom, top = header.ActiveTop;
  const bool matte = header.MatteChannels != 0;
  const auto [width, height] = SizeOf(header);
  // With bottom below top, the first stored row is the lowest and goes to the last scan line.
  const bool bottomUp = bottom < top;
  const TPixelFormat format = matte ? pf32bit : pf24bit;
  CheckBitmapSize(width, height, BitsPerPixel(format), SRLAInvalidWindow);
  const size_t channels = matte ? 4 : 3;

  const std::vector<uint8_t> table = ReadExactlyOrFail(Stream, 4 * int64_t{height});
  if (!CanYield(Stream.Size() - start, int64_t{width} * height * static_cast<int64_t>(channels), kRLAExpansion))
    throw EReadError(SReadError);

  SetPixelFormat(format);
  SetSize(width, height);
  // No coder makes a channel longer than two bytes a pixel.
  std::vector<uint8_t> packed(2 * static_cast<size_t>(width));
  std::vector<uint8_t> channel(static_cast<size_t>(width));
  TRLADecoder decoder;
  // Red, green, blue, matte into blue, green, red, alpha.
  static constexpr size_t kPlace[4] = {2, 1, 0, 3};
  for (int r = 0; r < height; ++r) {
    // Offsets count from the start of the header, not of the stream, so a picture embedded further
    // in still loads. Only the row has an offset; its channels follow one another, each behind its
    // own two-byte length.
    Stream.SetPosition(start + LoadBE32(table, 4 * static_cast<size_t>(r)));
    uint8_t* line = ScanLine(bottomUp ? height - 1 - r : r);
    for (size_t c = 0; c < channels; ++c) {
      std::array<uint8_t, 2> length;
      Stream.ReadBuffer(length);
      const size_t n = LoadBE16(length);
      if (n > packed.size()) throw Exception(SRLALineTooLong);
      Stream.ReadBuffer(packed.data(), static_cast<int64_t>(n));
      decoder.Decode(std::span(packed).first(n), channel);
      uint8_t* out = line + kPlace[c];
      for (size_t x = 0; x < channel.size(); ++x, out += channels) *out = channel[x];
    }
  }
  Changed();
}

}  // namespace colvarin
