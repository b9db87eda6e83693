#include "readers/TiffGraphic.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/IndexUnpack.h"
#include "platform/LoadBudget.h"
#include "platform/OutOfMemory.h"
#include "platform/StreamBudget.h"
#include "readers/TiffDirectory.h"
#include "readers/TiffLayout.h"
#include "readers/TiffRows.h"
#include "readers/decoders/RunLengthDecoders.h"
#include "readers/decoders/TIFFLZW.h"

namespace colvarin {

namespace {

TPalette MakeTIFFPalette(const TTIFFLayout& L, const TTIFFDirectory& Directory) {
  // 16-bit grey is shown through its high byte: 256 levels.
  const int bits = L.BitsPerSample > 8 ? 8 : L.BitsPerSample;
  const int count = 1 << bits;
  std::vector<TPaletteEntry> entries(static_cast<size_t>(count));
  if (L.Photometric == 3) {
    // All red values, then green, then blue; their high bytes.
    const std::vector<uint32_t> map = Directory.List(ttColorMap);
    if (map.size() < static_cast<size_t>(3 * count)) throw Exception(STIFFInvalid);
    for (int k = 0; k < count; ++k)
      entries[static_cast<size_t>(k)] = {static_cast<uint8_t>(map[static_cast<size_t>(k)] >> 8),
                                         static_cast<uint8_t>(map[static_cast<size_t>(count + k)] >> 8),
                                         static_cast<uint8_t>(map[static_cast<size_t>(2 * count + k)] >> 8), 0};
    return TPalette(std::move(entries));
  }
  // Levels spread over 0 to 255, so that the top level is white (17 x 15 = 255).
  const int step = 255 / (count - 1);
  for (int k = 0; k < count; ++k) {
    const int level = L.Photometric == 0 ? count - 1 - k : k;
    const auto g = static_cast<uint8_t>(level * step);
    entries[static_cast<size_t>(k)] = {g, g, g, 0};
  }
  return TPalette(std::move(entries));
}

TExpansion ExpansionOf(uint32_t Compression) {
  switch (Compression) {
    // One 9-bit code gives at most a 4096-byte string.
    case 5: return {4096 * 8 / 9 + 1, 0};
    // Two bytes give a run of 128.
    case 32773: return {64, 0};
    // Uncompressed rows cut short read as zeros; a quarter of them must be there.
    default: return {4, 0};
  }
}

// Reads up to Dest.size() bytes at Position; what the stream does not hold stays zero.
void ReadClipped(TStream& Stream, int64_t Position, std::span<uint8_t> Dest) {
  std::fill(Dest.begin(), Dest.end(), uint8_t{0});
  const int64_t size = Stream.Size();
  if (Position >= size) return;
  const int64_t count = std::min<int64_t>(static_cast<int64_t>(Dest.size()), size - Position);
  Stream.SetPosition(Position);
  Stream.Read(Dest.data(), count);
}

class TStripConverter {
public:
  TStripConverter(const TTIFFLayout& L, bool BigEndian, TBitmap& Picture, const TTIFFDirectory& Directory)
      : L_(L), Samples_{L.Width, L.SamplesPerPixel, L.BitsPerSample, BigEndian}, Picture_(Picture) {
    if (L.Conversion == TTIFFConversion::tcYCbCr) {
      std::vector<double> c = Directory.Rationals(ttYCbCrCoefficients);
      std::vector<double> r = Directory.Rationals(ttReferenceBlackWhite);
      if (c.size() != 3 || c[1] == 0) c = {0.299, 0.587, 0.114};
      if (r.size() != 6) r = {0, 255, 128, 255, 128, 255};
      YCbCr_ = std::make_unique<TTIFFYCbCr>(std::array<double, 3>{c[0], c[1], c[2]},
                                            std::array<double, 6>{r[0], r[1], r[2], r[3], r[4], r[5]});
    }
  }

  // Puts one stored unit (a row, or a row of YCbCr blocks) at picture row Y.
  void Unit(std::span<uint8_t> Data, int Y) {
    if (L_.Predictor) TIFFUndoPredictor(Data, Samples_);
    if (L_.Conversion == TTIFFConversion::tcYCbCr) return Blocks(Data, Y);
    const std::span<uint8_t> line = Picture_.Row(Y);
    switch (L_.Conversion) {
      case TTIFFConversion::tcCopy:
        std::memcpy(line.data(), Data.data(), PackedBytes(static_cast<size_t>(L_.Width), L_.BitsPerSample));
        break;
      case TTIFFConversion::tcGrey: TIFFRowToGrey8(Data, line, Samples_); break;
      case TTIFFConversion::tcRGB: TIFFRowRGBToBGR(Data, line, Samples_); break;
      case TTIFFConversion::tcRGBA: TIFFRowRGBAToBGRA(Data, line, Samples_); break;
      case TTIFFConversion::tcCMYK: TIFFRowCMYKToBGR(Data, line, Samples_); break;
      case TTIFFConversion::tcLab: TIFFRowLabToBGR(Data, line, Samples_); break;
      case TTIFFConversion::tcYCbCr: break;
    }
  }

private:
  // Each block holds SubH x SubV luma samples, row by row, then Cb and Cr for all of them.
  void Blocks(std::span<const uint8_t> Data, int Y) {
    const int h = L_.SubH, v = L_.SubV;
    const size_t blockBytes = static_cast<size_t>(h * v + 2);
    const int rows = std::min(v, L_.Height - Y);
    const uint8_t* block = Data.data();
    for (int bx = 0; bx * h < L_.Width; ++bx, block += blockBytes) {
      const int cb = block[h * v], cr = block[h * v + 1];
      const int columns = std::min(h, L_.Width - bx * h);
      for (int dy = 0; dy < rows; ++dy) {
        uint8_t* out = Picture_.ScanLine(Y + dy) + static_cast<size_t>(bx * h) * 3;
        for (int dx = 0; dx < columns; ++dx, out += 3) YCbCr_->ToBGR(block[dy * h + dx], cb, cr, out);
      }
    }
  }

  const TTIFFLayout& L_;
  TTIFFSamples Samples_;
  TBitmap& Picture_;
  std::unique_ptr<TTIFFYCbCr> YCbCr_;
};

}  // namespace

std::optional<TPictureDimensions> TTIFFGraphic::ReadDimensions(TStream& Stream) {
  TTIFFDirectory directory;
  directory.Read(Stream);
  const int64_t width = directory.Value(ttImageWidth, 0);
  const int64_t height = directory.Value(ttImageLength, 0);
  if (width == 0 || height == 0) throw Exception(STIFFInvalid);
  if (width > INT32_MAX || height > INT32_MAX) PictureTooLarge(width, height);
  return TPictureDimensions{static_cast<int>(width), static_cast<int>(height)};
}

void TTIFFGraphic::LoadFromStream(TStream& Stream) {
  FreeImage();
  TTIFFDirectory directory;
  directory.Read(Stream);
  const TTIFFLayout l = TTIFFLayout::From(directory);

  const std::vector<uint32_t> offsets = directory.List(ttStripOffsets);
  if (offsets.empty()) throw Exception(STIFFInvalid);
  const std::vector<uint32_t> byteCounts = directory.List(ttStripByteCounts);
  std::vector<uint32_t> rowsPerStrip = directory.List(ttRowsPerStrip);
  // One strip holds the whole picture whatever the tag says; without the tag, so does the first.
  if (offsets.size() == 1 || rowsPerStrip.empty()) rowsPerStrip = {static_cast<uint32_t>(l.Height)};

  // The stored rows must be in the stream, up to what the compression can expand to: a
  // truncated file still opens, one that announces far more than it holds does not.
  const int64_t storedBytes = (l.Height + l.SubV - 1) / l.SubV * l.UnitBytes;
  if (!CanYield(Stream.Size() - directory.Base(), storedBytes, ExpansionOf(l.Compression)))
    throw EReadError(SReadError);

  TBitmap picture = TranslateOutOfMemory([&] { return TBitmap(l.Width, l.Height, l.Format); });
  if (IsIndexedFormat(l.Format)) {
    const TPalette palette = MakeTIFFPalette(l, directory);
    picture.SetPalette(&palette);
  }

  std::unique_ptr<TDecoder> decoder;
  if (l.Compression == 5) decoder = std::make_unique<TTIFFLZW>();
  if (l.Compression == 32773) decoder = std::make_unique<TPackbitsRLE>();

  TStripConverter converter(l, directory.BigEndian(), picture, directory);
  const int64_t base = directory.Base();
  const int64_t streamSize = Stream.Size();
  std::vector<uint8_t> strip, packed;
  int y = 0;
  for (size_t s = 0; s < offsets.size() && y < l.Height; ++s) {
    const int64_t rows = std::min<int64_t>(rowsPerStrip[std::min(s, rowsPerStrip.size() - 1)], l.Height - y);
    if (rows == 0) continue;
    const int64_t units = (rows + l.SubV - 1) / l.SubV;
    // Never beyond the picture, so never beyond what the bitmap cap allowed.
    const auto size = static_cast<size_t>(units * l.UnitBytes);
    TranslateOutOfMemory([&] { strip.resize(size); });
    const int64_t position = base + offsets[s];
    if (!decoder) {
      ReadClipped(Stream, position, strip);
    } else {
      // No encoder needs twice the strip's size (LZW's 12-bit codes give at least a byte each):
      // a missing or forged byte count reads no further, so many strips never re-read the file.
      const int64_t available = std::min(std::max<int64_t>(0, streamSize - position), 2 * units * l.UnitBytes + 64);
      const int64_t count = s < byteCounts.size() ? std::min<int64_t>(byteCounts[s], available) : available;
      TranslateOutOfMemory([&] { packed.resize(static_cast<size_t>(count)); });
      ReadClipped(Stream, position, packed);
      decoder->Decode(packed, strip);
    }
    for (int64_t u = 0; u < units && y < l.Height; ++u, y += l.SubV)
      converter.Unit(std::span<uint8_t>(strip).subspan(static_cast<size_t>(u * l.UnitBytes),
                                                       static_cast<size_t>(l.UnitBytes)),
                     y);
  }
  TakeFrom(std::move(picture));
}

}  // namespace colvarin
