/*
 * Translates between raw bytes and the parts of a Targa file: the fixed header, colour-map entries
 * and run-length packets. The functions share no state and leave row order and pixel format to
 * their callers. Packets are decoded and encoded one span at a time, so a caller that encodes row
 * by row gets packets that end with the row. The size test is meant to be asked before allocating,
 * since a header can announce far more pixels than its file could hold.
 */
#include "readers/TargaFormat.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/CheckedSize.h"
#include "platform/LoadBudget.h"
#include "platform/StreamBudget.h"

namespace colvarin {

// Fields are loaded one by one from their file offsets: the struct has padding before its words,
// so copying the 18 bytes over it would misplace them.
void TTargaHeader::Read(std::span<const uint8_t, kSize> B) {
  IDLength = B[0];
  ColorMapType = B[1];
  ImageType = B[2];
  ColorMapStart = LoadLE16(B, 3);
  ColorMapLength = LoadLE16(B, 5);
  ColorMapEntrySize = B[7];
  XOrigin = LoadLE16(B, 8);
  YOrigin = LoadLE16(B, 10);
  Width = LoadLE16(B, 12);
  Height = LoadLE16(B, 14);
  PixelDepth = B[16];
  ImageDescriptor = B[17];
}

void TTargaHeader::Write(TStream& Stream) const {
  Stream.WriteByte(IDLength);
  Stream.WriteByte(ColorMapType);
  Stream.WriteByte(ImageType);
  Stream.WriteWordLE(ColorMapStart);
  Stream.WriteWordLE(ColorMapLength);
  Stream.WriteByte(ColorMapEntrySize);
  Stream.WriteWordLE(XOrigin);
  Stream.WriteWordLE(YOrigin);
  Stream.WriteWordLE(Width);
  Stream.WriteWordLE(Height);
  Stream.WriteByte(PixelDepth);
  Stream.WriteByte(ImageDescriptor);
}

TTargaPacketResult DecodeTargaPackets(std::span<const uint8_t> Source, std::span<uint8_t> Dest,
                                      int BytesPerPixel) {
  TTargaPacketResult r;
  if (BytesPerPixel <= 0) return r;
  const size_t bpp = static_cast<size_t>(BytesPerPixel);
  const uint8_t* in = Source.data();
  const size_t size = Source.size();
  uint8_t* out = Dest.data();
  const size_t n = Dest.size();
  size_t pos = 0;
  while (r.Produced < n && pos < size) {
    const uint8_t head = in[pos];
    // The low seven bits hold the pixel count less one: 0x83 with 3-byte pixels is a run of 4
    // pixels, 12 bytes.
    const size_t bytes = ((head & 0x7Fu) + 1) * bpp;
    const size_t wanted = std::min(bytes, n - r.Produced);
    if (head & 0x80) {
      // A run needs its whole pixel value in Source, even when Dest has room for only part of it.
      if (pos + 1 + bpp > size) break;
      const uint8_t* value = in + pos + 1;
      for (size_t i = 0; i < wanted; ++i) out[r.Produced + i] = value[i % bpp];
      r.Produced += wanted;
      pos += 1 + bpp;
    } else {
      const size_t available = std::min(wanted, size - pos - 1);
      std::memcpy(out + r.Produced, in + pos + 1, available);
      r.Produced += available;
      // Leaving before pos moves keeps the cut packet out of Consumed, although its bytes that
      // were present count in Produced.
      if (available < wanted) break;
      pos += 1 + bytes;
    }
  }
  r.Consumed = pos;
  return r;
}

void EncodeTargaPackets(std::span<const uint8_t> Row, int BytesPerPixel, std::vector<uint8_t>& Out) {
  const size_t bpp = static_cast<size_t>(BytesPerPixel);
  const size_t pixels = Row.size() / bpp;
  const auto same = [&](size_t a, size_t b) { return std::memcmp(&Row[a * bpp], &Row[b * bpp], bpp) == 0; };
  size_t i = 0;
  while (i < pixels) {
    size_t run = 1;
    while (i + run < pixels && run < 128 && same(i, i + run)) ++run;
    if (run > 1) {
      Out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      Out.insert(Out.end(), Row.begin() + static_cast<ptrdiff_t>(i * bpp),
                 Row.begin() + static_cast<ptrdiff_t>((i + 1) * bpp));
      i += run;
      continue;
    }
    // Literals stop before a pixel that equals its successor, so the next pass can start a run
    // there: A A B C C gives heads 0x81, 0x00 and 0x81.
    size_t literal = 1;
    while (i + literal < pixels && literal < 128 && !(i + literal + 1 < pixels && same(i + literal, i + literal + 1)))
      ++literal;
    Out.push_back(static_cast<uint8_t>(literal - 1));
    Out.insert(Out.end(), Row.begin() + static_cast<ptrdiff_t>(i * bpp),
               Row.begin() + static_cast<ptrdiff_t>((i + literal) * bpp));
    i += literal;
  }
}

TTargaColor TargaMapColor(std::span<const uint8_t> Entry) {
  if (Entry.size() == 2) {
    // Red lies in the high bits; a full channel of 31 becomes 248, not 255.
    const unsigned w = LoadLE16(Entry);
    return {static_cast<uint8_t>(((w >> 10) & 31) << 3), static_cast<uint8_t>(((w >> 5) & 31) << 3),
            static_cast<uint8_t>((w & 31) << 3), 0};
  }
  return {Entry[2], Entry[1], Entry[0], static_cast<uint8_t>(Entry.size() == 4 ? Entry[3] : 0)};
}

bool TargaSizeFitsStream(int Width, int Height, int ImageType, int64_t Available) {
  if (!BitmapFits(Width, Height, 32)) return false;
  // A file without image data is a blank picture whatever its length: the few bytes
  // of its header may announce any size, so it is held to the cap of such codecs.
  if (ImageType == 0) return TLoadBudget(kUnboundedCodecBytes).CanCharge(int64_t{Width} * Height * 4);
  // Counted in pixels: a packet of two bytes gives up to 128 of them.
  constexpr TExpansion kPackets{64, 1024};
  return CanYield(Available, int64_t{Width} * Height, kPackets);
}

}  // namespace colvarin
