#include "readers/CutGraphic.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/StreamBudget.h"
#include "readers/CutFormat.h"
#include "readers/GreyRamp.h"
#include "readers/decoders/RunLengthDecoders.h"

namespace colvarin {

namespace {

// Palette files are read in blocks; an entry never straddles two of them.
constexpr size_t kBlockSize = 512;
constexpr size_t kCountAt = 12;
constexpr size_t kFirstEntryAt = 40;
constexpr size_t kLastEntryStart = 506;
constexpr size_t kEntrySize = 6;

// A repeat packet of two bytes gives up to 127 pixels; each row has a length and an end byte.
constexpr TExpansion kCUTExpansion{64, 3};

// Bytes of a block missing at the end of the file read as zero.
void ReadBlock(TStream& Stream, std::array<uint8_t, kBlockSize>& Block) {
  Block.fill(0);
  Stream.Read(Block.data(), kBlockSize);
}

TPalette ReadPaletteFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  std::array<uint8_t, kBlockSize> block;
  ReadBlock(file, block);
  // The count field holds the highest index; more than 256 entries cannot be shown.
  const size_t count = std::min<size_t>(size_t{LoadLE16(block, kCountAt)} + 1, kMaxPaletteEntries);
  std::vector<TPaletteEntry> entries(count);
  size_t at = kFirstEntryAt;
  for (TPaletteEntry& e : entries) {
    if (at > kLastEntryStart) {
      ReadBlock(file, block);
      at = 0;
    }
    // Each value is a 16-bit word of which the low byte is used.
    e = {block[at], block[at + 2], block[at + 4], 0};
    at += kEntrySize;
  }
  return TPalette(std::move(entries));
}

}  // namespace

void TCUTGraphic::LoadFromFile(const std::string& FileName) {
  PaletteFileName_ = std::filesystem::path(FileName).replace_extension(".pal").string();
  TBitmap::LoadFromFile(FileName);
}

std::optional<TPictureDimensions> TCUTGraphic::ReadDimensions(TStream& Stream) {
  std::array<uint8_t, TCUTHeader::kSize> raw;
  Stream.ReadBuffer(raw);
  TCUTHeader header;
  header.Read(raw);
  return TPictureDimensions{header.Width, header.Height};
}

void TCUTGraphic::LoadFromStream(TStream& Stream) {
  FreeImage();
  SetPixelFormat(pf8bit);
  std::array<uint8_t, TCUTHeader::kSize> raw;
  Stream.ReadBuffer(raw);
  TCUTHeader header;
  header.Read(raw);
  const int width = header.Width, height = header.Height;

  std::error_code error;
  const TPalette palette = !PaletteFileName_.empty() && std::filesystem::is_regular_file(PaletteFileName_, error)
                               ? ReadPaletteFile(PaletteFileName_)
                               : GreyRamp();
  SetPalette(&palette);

  if (!CanYield(Stream, int64_t{width} * height, kCUTExpansion)) throw EReadError(SReadError);
  const std::vector<uint8_t> rows = ReadExactly(Stream, Stream.Remaining());
  SetSize(width, height);
  if (Empty()) {
    Changed();
    return;
  }
  TCUTRLE decoder;
  size_t at = 0;
  for (int y = 0; y < height; ++y) {
    // Each row starts after the previous row's end byte.
    at += decoder.Decode(std::span(rows).subspan(at), Row(y).first(static_cast<size_t>(width))).Consumed;
  }
  Changed();
}

}  // namespace colvarin
