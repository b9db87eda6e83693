/*
 * Decodes the first frame of a GIF stream into an 8-bit bitmap and ignores whatever follows it.
 * ReadUpToFirstFrame does the parsing for both entry points and leaves the stream on the frame's
 * code size byte, where LoadFromStream goes on. The compressed sub-blocks are joined, decoded into
 * one flat index buffer in stored order, and only then copied row by row to their places, which
 * undoes interlacing.
 */
#include "readers/GifGraphic.h"

#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"
#include "platform/StreamBudget.h"
#include "readers/decoders/GIFLZW.h"

namespace colvarin {

namespace {

constexpr uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B;
constexpr uint8_t kHasColourTable = 0x80, kInterlaced = 0x40;
// No twelve-bit code stands for more than 4096 pixels.
constexpr TExpansion kLZWExpansion{4096, 1};

TPalette ReadColourTable(TStream& Stream, uint8_t Flags) {
  // The low three bits give the table size as a power of two: 0 means 2 entries, 7 means 256
  // entries in 768 bytes.
  const size_t count = size_t{2} << (Flags & 7);
  std::vector<uint8_t> rgb(3 * count);
  Stream.ReadBuffer(rgb);
  std::vector<TPaletteEntry> entries(count);
  for (size_t k = 0; k < count; ++k) entries[k] = {rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2], 0};
  return TPalette(std::move(entries));
}

// Data sub-blocks up to their terminator, joined.
std::vector<uint8_t> ReadSubBlocks(TStream& Stream) {
  std::vector<uint8_t> data;
  std::array<uint8_t, 255> block;
  // A size byte is at most 255, so a sub-block always fits the buffer; a size of zero is the
  // terminator and is consumed too.
  for (uint8_t size = Stream.ReadByte(); size != 0; size = Stream.ReadByte()) {
    Stream.ReadBuffer(block.data(), size);
    data.insert(data.end(), block.begin(), block.begin() + size);
  }
  return data;
}

// Stored row of each picture row: the four interlace passes, or plain order.
std::vector<int> RowOrder(int Height, bool Interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<size_t>(Height));
  if (!Interlaced) {
    for (int y = 0; y < Height; ++y) order.push_back(y);
    return order;
  }
  // For height 10 the passes give rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. A pass that
  // starts beyond the last row adds nothing, so each row appears exactly once.
  constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < Height; y += kStep[pass]) order.push_back(y);
  return order;
}


// The headers up to the first frame's descriptor and colour table.
struct TFirstFrame {
  int Width = 0;
  int Height = 0;
  uint8_t Flags = 0;
  TPalette Palette;
  bool HasPalette = false;
};

// Nothing when the file ends before any frame.
std::optional<TFirstFrame> ReadUpToFirstFrame(TStream& Stream) {
  std::array<uint8_t, 13> head;
  Stream.ReadBuffer(head);
  if (std::toupper(head[0]) != 'G' || std::toupper(head[1]) != 'I' || std::toupper(head[2]) != 'F')
    throw Exception(SGIFNotValid);
  const int screenWidth = LoadLE16(head, 6), screenHeight = LoadLE16(head, 8);
  TFirstFrame frame;
  if (head[10] & kHasColourTable) {
    frame.Palette = ReadColourTable(Stream, head[10]);
    frame.HasPalette = true;
  }

  for (;;) {
    const uint8_t introducer = Stream.ReadByte();
    if (introducer == kTrailer) return std::nullopt;
    if (introducer == kExtension) {
      Stream.ReadByte();  // label
      // The joined bytes are dropped; reading them moves the stream to the next introducer.
      ReadSubBlocks(Stream);
      continue;
    }
    if (introducer != kImage) throw Exception(SGIFNotValid);
    break;
  }

  std::array<uint8_t, 9> descriptor;
  Stream.ReadBuffer(descriptor);
  frame.Width = LoadLE16(descriptor, 4);
  frame.Height = LoadLE16(descriptor, 6);
  // A frame that states no width or height of its own takes the screen's.
  if (frame.Width == 0) frame.Width = screenWidth;
  if (frame.Height == 0) frame.Height = screenHeight;
  frame.Flags = descriptor[8];
  if (frame.Flags & kHasColourTable) {
    // The frame's own table replaces the one read after the file header.
    frame.Palette = ReadColourTable(Stream, frame.Flags);
    frame.HasPalette = true;
  }
  return frame;
}

}  // namespace

std::optional<TPictureDimensions> TGIFGraphic::ReadDimensions(TStream& Stream) {
  const std::optional<TFirstFrame> frame = ReadUpToFirstFrame(Stream);
  // A file without a frame reports 0 by 0 here, while LoadFromStream leaves the picture freed.
  if (!frame) return TPictureDimensions{0, 0};
  return TPictureDimensions{frame->Width, frame->Height};
}

void TGIFGraphic::LoadFromStream(TStream& Stream) {
  FreeImage();
  const std::optional<TFirstFrame> frame = ReadUpToFirstFrame(Stream);
  if (!frame) return;  // no picture at all
  const int width = frame->Width, height = frame->Height;
  const uint8_t flags = frame->Flags;
  CheckBitmapSize(width, height, 8, SGIFNotValid);
  const int codeSize = Stream.ReadByte();
  const std::vector<uint8_t> data = ReadSubBlocks(Stream);
  const int64_t pixels = int64_t{width} * height;
  // Tested before the index buffer is allocated: 10 data bytes grant 11 * 4096 = 45056 pixels at
  // most.
  if (!CanYield(static_cast<int64_t>(data.size()), pixels, kLZWExpansion)) throw EReadError(SReadError);

  std::vector<uint8_t> indices = AllocateBytes(pixels);
  TGIFLZW decoder(codeSize);
  decoder.Decode(data, indices);

  SetPixelFormat(pf8bit);
  if (frame->HasPalette) SetPalette(&frame->Palette);
  SetSize(width, height);
  // A picture without pixels has no rows to copy, but still reports its change.
  if (Empty()) {
    Changed();
    return;
  }
  const std::vector<int> order = RowOrder(height, (flags & kInterlaced) != 0);
  for (size_t stored = 0; stored < order.size(); ++stored)
    std::memcpy(ScanLine(order[stored]), indices.data() + stored * static_cast<size_t>(width), static_cast<size_t>(width));
  Changed();
}

}  // namespace colvarin
