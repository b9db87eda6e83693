/*
 * Turns short chains of calls into complete WMF, EMF and DIB byte images, then plays a metafile
 * onto a bitmap and reads the pixels back. Both builders append finished little-endian records to
 * their own Records_, and nothing else is stored until Build wraps them in a header and an end
 * record. Record order is therefore call order, so an object must be created before it is
 * selected. The drawing helpers take those bytes through LoadMetafile and DrawOnWhite to Art or
 * PaintedPixels.
 */
#include "render/MetafileBytes.h"

#include <bit>

#include "platform/Canvas.h"
#include "platform/Stream.h"

namespace colvarin::test {

TByteWriter& TByteWriter::F32(float V) { return U32(std::bit_cast<uint32_t>(V)); }

std::vector<uint8_t> Dib24(int Width, const std::vector<uint32_t>& TopRowFirst, bool TopDown) {
  // Width must not be 0, and pixels beyond the last full row are dropped by the division.
  const int height = static_cast<int>(TopRowFirst.size()) / Width;
  // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const int rowBytes = (Width * 3 + 3) & ~3;
  TByteWriter w;
  // A negative height is how a DIB marks its rows as top-down.
  w.U32(40).U32(static_cast<uint32_t>(Width)).U32(static_cast<uint32_t>(TopDown ? -height : height));
  w.U16(1).U16(24).U32(0).U32(static_cast<uint32_t>(rowBytes * height)).U32(0).U32(0).U32(0).U32(0);
  for (int r = 0; r < height; ++r) {
    // Bottom-up with 3 rows, r = 0 takes y = 2, so the last row given is stored first.
    const int y = TopDown ? r : height - 1 - r;
    for (int x = 0; x < Width; ++x) {
      const uint32_t c = TopRowFirst[static_cast<size_t>(y * Width + x)];
      w.U8(c >> 16).U8(c >> 8).U8(c);  // blue, green, red
    }
    for (int p = Width * 3; p < rowBytes; ++p) w.U8(0);
  }
  return w.Bytes;
}

TWmfBuilder& TWmfBuilder::Rec(uint16_t Function, std::initializer_list<int> Words) {
  TByteWriter w;
  // The size counts 16-bit words and includes itself (two) and the function number (one): a record
  // with one parameter says 4.
  w.U32(static_cast<uint32_t>(3 + Words.size())).U16(Function);
  // Negative values keep their low 16 bits, so -20 is stored as 0xFFEC.
  for (int v : Words) w.U16(static_cast<uint32_t>(v));
  Records_.insert(Records_.end(), w.Bytes.begin(), w.Bytes.end());
  return *this;
}

TWmfBuilder& TWmfBuilder::Raw(uint16_t Function, const std::vector<uint8_t>& Params) {
  std::vector<uint8_t> p = Params;
  if (p.size() % 2) p.push_back(0);
  TByteWriter w;
  w.U32(static_cast<uint32_t>(3 + p.size() / 2)).U16(Function).Add(p);
  Records_.insert(Records_.end(), w.Bytes.begin(), w.Bytes.end());
  return *this;
}

TWmfBuilder& TWmfBuilder::Pen(uint32_t Style, int Width, uint32_t Color) {
  // The width is a point whose y, the 0 after it, is unused; the colour follows low word first.
  return Rec(0x02FA, {int(Style), Width, 0, int(Color & 0xFFFF), int(Color >> 16)});
}

TWmfBuilder& TWmfBuilder::Brush(uint32_t Style, uint32_t Color, uint32_t Hatch) {
  return Rec(0x02FC, {int(Style), int(Color & 0xFFFF), int(Color >> 16), int(Hatch)});
}

std::vector<uint8_t> TWmfBuilder::Standard(int Objects) const {
  // Works on a copy, so the end record never enters Records_ and a builder can be built again or
  // extended.
  std::vector<uint8_t> records = Records_;
  const uint8_t eof[6] = {3, 0, 0, 0, 0, 0};
  records.insert(records.end(), eof, eof + 6);
  TByteWriter w;
  w.U16(1).U16(9).U16(0x0300);                                     // memory metafile, 9-word header, version 3
  // The end record is already in records here, so it is counted; a placeable header in front is
  // not.
  w.U32(static_cast<uint32_t>(9 + records.size() / 2));            // size in words
  w.U16(static_cast<uint32_t>(Objects)).U32(64).U16(0);            // objects, largest record, no parameters
  return w.Add(records).Bytes;
}

std::vector<uint8_t> TWmfBuilder::Build(int Width, int Height, bool Placeable, int Objects) const {
  if (!Placeable) return Standard(Objects);
  TByteWriter w;
  w.U32(0x9AC6CDD7).U16(0).U16(0).U16(0).U16(static_cast<uint32_t>(Width)).U16(static_cast<uint32_t>(Height));
  w.U16(96).U32(0);  // units per inch, reserved
  uint16_t sum = 0;
  // The checksum is the XOR of the ten little-endian words before it, so all 20 bytes must be
  // written by now.
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(w.Bytes[i] | (w.Bytes[i + 1] << 8));
  w.U16(sum);
  return w.Add(Standard(Objects)).Bytes;
}

TEmfBuilder& TEmfBuilder::Rec(uint32_t Type, std::initializer_list<int64_t> Values) {
  TByteWriter w;
  // Unlike WMF, the size is in bytes and covers the type and size fields: four values give 24.
  w.U32(Type).U32(static_cast<uint32_t>(8 + 4 * Values.size()));
  for (int64_t v : Values) w.U32(static_cast<uint32_t>(v));
  Records_.insert(Records_.end(), w.Bytes.begin(), w.Bytes.end());
  return *this;
}

TEmfBuilder& TEmfBuilder::Raw(uint32_t Type, const std::vector<uint8_t>& Body) {
  std::vector<uint8_t> b = Body;
  while (b.size() % 4) b.push_back(0);
  TByteWriter w;
  w.U32(Type).U32(static_cast<uint32_t>(8 + b.size())).Add(b);
  Records_.insert(Records_.end(), w.Bytes.begin(), w.Bytes.end());
  return *this;
}

std::vector<uint8_t> TEmfBuilder::Build(int Width, int Height, int Handles) const {
  // Type 14, 20 bytes long, no palette entries; the size is repeated as the last field.
  const uint8_t eof[20] = {14, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0};
  TByteWriter w;
  w.U32(1).U32(88);                                                                  // header record, 88 bytes
  // Bounds include their right and bottom edges, hence 23 for a width of 24.
  w.U32(0).U32(0).U32(static_cast<uint32_t>(Width - 1)).U32(static_cast<uint32_t>(Height - 1));  // bounds
  w.U32(0).U32(0).U32(0).U32(0);                                                     // no frame
  w.U32(0x464D4520).U32(0x10000);                                                    // " EMF", version
  w.U32(static_cast<uint32_t>(88 + Records_.size() + 20)).U32(0);                    // bytes, records
  w.U16(static_cast<uint32_t>(Handles)).U16(0).U32(0).U32(0).U32(0);                 // handles, reserved, no text, no palette
  // Device size in pixels, then millimetres: 960 / 254 * 25.4 = 96.
  w.U32(960).U32(540).U32(254).U32(143);                                             // 96 pixels an inch
  w.Add(Records_);
  w.Bytes.insert(w.Bytes.end(), eof, eof + 20);
  return w.Bytes;
}

std::unique_ptr<TMetafile> LoadMetafile(const std::vector<uint8_t>& Bytes) {
  TSpanStream stream(Bytes);
  auto metafile = std::make_unique<TMetafile>();
  metafile->LoadFromStream(stream);
  return metafile;
}

TBitmap DrawOnWhite(const TMetafile& Metafile) {
  TBitmap bitmap(Metafile.Width(), Metafile.Height(), pf24bit);
  bitmap.Canvas().Draw(0, 0, const_cast<TMetafile&>(Metafile));
  return bitmap;
}

TBitmap DrawOnWhite(const std::vector<uint8_t>& Bytes) { return DrawOnWhite(*LoadMetafile(Bytes)); }

std::vector<std::string> Art(const TBitmap& Bitmap, const std::map<TColor, char>& Colors) {
  std::vector<std::string> rows;
  for (int y = 0; y < Bitmap.Height(); ++y) {
    std::string row;
    for (int x = 0; x < Bitmap.Width(); ++x) {
      const TColor c = Bitmap.Pixel(x, y);
      const auto it = Colors.find(c);
      // White is tested first, so a map entry for clWhite has no effect.
      row += c == clWhite ? '.' : it != Colors.end() ? it->second : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Only exact clWhite is left out, so a faintly tinted edge pixel counts as much as a solid one.
int PaintedPixels(const TBitmap& Bitmap) {
  int n = 0;
  for (int y = 0; y < Bitmap.Height(); ++y)
    for (int x = 0; x < Bitmap.Width(); ++x) n += Bitmap.Pixel(x, y) != clWhite;
  return n;
}

}  // namespace colvarin::test
