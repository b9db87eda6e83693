/*
 * Moves a PCX file between a stream and memory while the pixel data stays compressed. Loading
 * checks the header first, because the bit depth found there decides how the rest of the stream is
 * split into pixel data and palette block. Before SaveToStream is called, the header has to be
 * filled and both the data and its length set, since none of them is derived from the others here.
 */
#include "readers/PcxFile.h"

#include <algorithm>

#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

void TPCXHeader::Read(std::span<const uint8_t, kSize> B) {
  Manufacturer = B[0];
  Version = B[1];
  Encoding = B[2];
  BitsPerPixel = B[3];
  XMin = LoadLE16(B, 4);
  YMin = LoadLE16(B, 6);
  XMax = LoadLE16(B, 8);
  YMax = LoadLE16(B, 10);
  HDpi = LoadLE16(B, 12);
  VDpi = LoadLE16(B, 14);
  std::copy_n(B.begin() + 16, 48, ColorMap.begin());
  Reserved = B[64];
  NPlanes = B[65];
  BytesPerLine = LoadLE16(B, 66);
  PaletteInfo = LoadLE16(B, 68);
  std::copy_n(B.begin() + 70, 58, Filler.begin());
}

// The reverse of Read, with the same offsets and low byte first, so the stored form does not
// depend on how the struct is laid out in memory.
std::array<uint8_t, TPCXHeader::kSize> TPCXHeader::Bytes() const {
  std::array<uint8_t, kSize> b{};
  b[0] = Manufacturer;
  b[1] = Version;
  b[2] = Encoding;
  b[3] = BitsPerPixel;
  StoreLE16(b, 4, XMin);
  StoreLE16(b, 6, YMin);
  StoreLE16(b, 8, XMax);
  StoreLE16(b, 10, YMax);
  StoreLE16(b, 12, HDpi);
  StoreLE16(b, 14, VDpi);
  std::copy(ColorMap.begin(), ColorMap.end(), b.begin() + 16);
  b[64] = Reserved;
  b[65] = NPlanes;
  StoreLE16(b, 66, BytesPerLine);
  StoreLE16(b, 68, PaletteInfo);
  std::copy(Filler.begin(), Filler.end(), b.begin() + 70);
  return b;
}

void TPCXFile::LoadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead);
  stream.SetPosition(0);
  LoadFromStream(stream);
}

void TPCXFile::ReadHeader(TStream& Stream) {
  std::array<uint8_t, TPCXHeader::kSize> raw;
  Stream.ReadBuffer(raw.data(), raw.size());
  Header_.Read(raw);
  if (Header_.Manufacturer != 10) throw Exception(SPCXIllegalIdentification);
  // Both edges are inclusive: XMin 0 and XMax 319 give 320. An XMax one below XMin gives 0 and
  // passes as an empty picture; only a smaller one is refused.
  Width_ = Header_.XMax - Header_.XMin + 1;
  if (Width_ < 0) throw Exception(SPCXIllegalWidth);
  Height_ = Header_.YMax - Header_.YMin + 1;
  if (Height_ < 0) throw Exception(SPCXIllegalHeight);
  if (Width_ > 4095) throw Exception(SPCXWidthTooLarge);
  Bits_ = static_cast<uint8_t>(Header_.NPlanes * Header_.BitsPerPixel);
  ColorCount_ = 1 << (Bits_ & 31);
  // Only the product of planes and bits is tested: 3 x 8 gives 24 and passes, 4 x 1 gives 4 and is
  // refused.
  if (Bits_ != 1 && Bits_ != 8 && Bits_ != 24) throw Exception(SPCXUnsupported);
}

void TPCXFile::LoadFromStream(TStream& Stream) {
  ReadHeader(Stream);

  const int64_t remaining = std::max<int64_t>(0, Stream.Remaining());
  std::vector<uint8_t> rest = AllocateBytes(remaining);
  Stream.ReadBuffer(rest.data(), remaining);
  HasPalette_ = false;
  PaletteBlock_.fill(0);
  if (Bits_ != 24 && remaining >= kPCXPaletteBlockSize) {
    // An 8-bit file gives up its last 769 bytes whatever the first of them holds. They are erased
    // from the rest so that the palette is not decoded as pixels.
    const auto block = rest.end() - kPCXPaletteBlockSize;
    // 1-bit files rarely carry the block: it counts only with its marker.
    if (Bits_ == 8 || *block == kPCXPaletteMarker) {
      std::copy(block, rest.end(), PaletteBlock_.begin());
      rest.erase(block, rest.end());
      HasPalette_ = true;
    }
  }
  // Entry 1 sits at bytes 4 to 6, behind the marker byte and entry 0, which the fill above has
  // left black.
  if (Bits_ == 1 && !HasPalette_) {
    // Without a palette block the two colours are black and white.
    std::fill_n(PaletteBlock_.begin() + 4, 3, uint8_t{255});
  }
  Data_ = std::move(rest);
}

void TPCXFile::SaveToStream(TStream& Stream) {
  const auto header = Header_.Bytes();
  Stream.WriteBuffer(header.data(), header.size());
  // The clamp keeps a length set from outside within the bytes Data_ really holds; a negative one
  // writes none.
  const auto length = std::clamp<int64_t>(DataLength_, 0, static_cast<int64_t>(Data_.size()));
  Stream.WriteBuffer(Data_.data(), length);
  if (Bits_ == 1 || Bits_ == 8) {
    Stream.WriteBuffer(PaletteBlock_.data(), PaletteBlock_.size());
    HasPalette_ = true;
  }
}

void TPCXFile::FillHeader(int Width, int Height, uint8_t BitsPerPixel, uint8_t Planes, uint16_t BytesPerLine) {
  // A fresh header leaves XMin and YMin at 0, so ReadHeader gets the width back as (Width - 1) - 0
  // + 1.
  Header_ = TPCXHeader{};
  Header_.Manufacturer = 10;
  Header_.Version = 5;
  Header_.Encoding = 1;
  Header_.BitsPerPixel = BitsPerPixel;
  Header_.XMax = static_cast<uint16_t>(Width - 1);
  Header_.YMax = static_cast<uint16_t>(Height - 1);
  Header_.HDpi = 72;
  Header_.VDpi = 72;
  Header_.NPlanes = Planes;
  Header_.BytesPerLine = BytesPerLine;
  Header_.PaletteInfo = 1;
  Width_ = Width;
  Height_ = Height;
  Bits_ = static_cast<uint8_t>(Planes * BitsPerPixel);
  ColorCount_ = 1 << (Bits_ & 31);
}

}  // namespace colvarin
