// Metafiles written record by record for the player's tests: a WMF or EMF builder
// that appends records with their parameters as the formats store them, and the
// drawing read back as rows of characters, one per pixel.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Metafile.h"

namespace colvarin::test {

// COLORREF values the cases draw with.
inline constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlackRef = 0, kWhiteRef = 0xFFFFFF;

struct TByteWriter {
  std::vector<uint8_t> Bytes;
  TByteWriter& U8(uint32_t V) {
    Bytes.push_back(static_cast<uint8_t>(V));
    return *this;
  }
  TByteWriter& U16(uint32_t V) { return U8(V).U8(V >> 8); }
  TByteWriter& U32(uint32_t V) { return U16(V & 0xFFFF).U16(V >> 16); }
  TByteWriter& F32(float V);
  TByteWriter& Add(const std::vector<uint8_t>& B) {
    Bytes.insert(Bytes.end(), B.begin(), B.end());
    return *this;
  }
};

// A DIB (information header, colour table, rows bottom-up unless TopDown) of 24-bit
// pixels given top row first as COLORREFs.
std::vector<uint8_t> Dib24(int Width, const std::vector<uint32_t>& TopRowFirst, bool TopDown = false);

class TWmfBuilder {
public:
  // A record of 16-bit parameters in file order (Windows stores them last argument first).
  TWmfBuilder& Rec(uint16_t Function, std::initializer_list<int> Words);
  // A record whose parameters are these bytes (padded to a whole word).
  TWmfBuilder& Raw(uint16_t Function, const std::vector<uint8_t>& Params);
  // COLORREF parameters take two words.
  static std::vector<int> Color(uint32_t C) { return {int(C & 0xFFFF), int(C >> 16)}; }
  TWmfBuilder& Pen(uint32_t Style, int Width, uint32_t Color);
  TWmfBuilder& Brush(uint32_t Style, uint32_t Color, uint32_t Hatch = 0);
  TWmfBuilder& Select(int Index) { return Rec(0x012D, {Index}); }
  TWmfBuilder& Rectangle(int L, int T, int R, int B) { return Rec(0x041B, {B, R, T, L}); }
  // With the placeable header's box 0, 0, Width, Height at 96 units an inch, or
  // without it (the size then comes from a window extent record first).
  std::vector<uint8_t> Build(int Width, int Height, bool Placeable = true, int Objects = 16) const;
  // Records alone, from the standard header on, with a header claiming Objects.
  std::vector<uint8_t> Standard(int Objects) const;

private:
  std::vector<uint8_t> Records_;
};

class TEmfBuilder {
public:
  // A record of 32-bit values after its type and size.
  TEmfBuilder& Rec(uint32_t Type, std::initializer_list<int64_t> Values);
  // A record whose body (after type and size) is these bytes, padded to four.
  TEmfBuilder& Raw(uint32_t Type, const std::vector<uint8_t>& Body);
  TEmfBuilder& Pen(uint32_t Handle, uint32_t Style, int Width, uint32_t Color) {
    return Rec(38, {Handle, Style, Width, 0, Color});
  }
  TEmfBuilder& Brush(uint32_t Handle, uint32_t Style, uint32_t Color, uint32_t Hatch = 0) {
    return Rec(39, {Handle, Style, Color, Hatch});
  }
  TEmfBuilder& Select(uint32_t Handle) { return Rec(37, {Handle}); }
  TEmfBuilder& Rectangle(int L, int T, int R, int B) { return Rec(43, {L, T, R, B}); }
  // The header gives bounds 0, 0, Width - 1, Height - 1 in pixels and no frame, so
  // the picture is Width x Height and one record unit is one pixel.
  std::vector<uint8_t> Build(int Width, int Height, int Handles = 16) const;

private:
  std::vector<uint8_t> Records_;
};

std::unique_ptr<TMetafile> LoadMetafile(const std::vector<uint8_t>& Bytes);
// The metafile drawn at its own size on a white 24-bit bitmap, as the adjustment view does.
TBitmap DrawOnWhite(const TMetafile& Metafile);
TBitmap DrawOnWhite(const std::vector<uint8_t>& Bytes);
// One character per pixel: '.' for white, the map's character for its colours, '?' otherwise.
std::vector<std::string> Art(const TBitmap& Bitmap, const std::map<TColor, char>& Colors);
// Pixels that are not white.
int PaintedPixels(const TBitmap& Bitmap);

}  // namespace colvarin::test
