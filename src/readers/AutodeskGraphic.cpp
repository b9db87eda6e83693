/*
 * Loads an uncompressed 8-bit picture by walking the stream strictly forwards: header, 768 palette
 * bytes, then rows from top to bottom. ReadHeader serves both entry points and rejects a foreign
 * magic number before its sizes are used.
 */
#include "readers/AutodeskGraphic.h"

#include <array>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/StreamBudget.h"
#include "readers/AutodeskFormat.h"

namespace colvarin {

namespace {

TAutodeskHeader ReadHeader(TStream& Stream) {
  std::array<uint8_t, TAutodeskHeader::kSize> raw;
  Stream.ReadBuffer(raw);
  TAutodeskHeader header;
  header.Read(raw);
  if (header.Magic != kAutodeskOldStyleMagic) throw Exception(SAutodeskOldStyleOnly);
  return header;
}

}  // namespace

std::optional<TPictureDimensions> TAutodeskGraphic::ReadDimensions(TStream& Stream) {
  const TAutodeskHeader header = ReadHeader(Stream);
  return TPictureDimensions{header.Width, header.Height};
}

void TAutodeskGraphic::LoadFromStream(TStream& Stream) {
  FreeImage();
  const TAutodeskHeader header = ReadHeader(Stream);
  const int width = header.Width, height = header.Height;

  // Six-bit palette values, as the VGA takes them.
  std::array<uint8_t, 256 * 3> map;
  Stream.ReadBuffer(map);
  std::vector<TPaletteEntry> entries(256);
  // Scaling by 4 spreads 0..63 over 0..252, so the brightest stored value gives 252 rather than
  // 255.
  for (size_t i = 0; i < 256; ++i)
    entries[i] = {static_cast<uint8_t>(map[3 * i] * 4), static_cast<uint8_t>(map[3 * i + 1] * 4),
                  static_cast<uint8_t>(map[3 * i + 2] * 4), 0};

  // Checked before SetSize, so a short file fails before the bitmap is sized; 320 by 200 needs
  // 64000 bytes here.
  if (!CanYield(Stream, int64_t{width} * height)) throw EReadError(SReadError);
  SetPixelFormat(pf8bit);
  const TPalette palette(std::move(entries));
  SetPalette(&palette);
  SetSize(width, height);
  for (int y = 0; y < height; ++y) Stream.ReadBuffer(ScanLine(y), width);
  Changed();
}

}  // namespace colvarin
