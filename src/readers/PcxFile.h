// One PCX file as stored: the 128-byte header, the run-length coded pixel data
// and the 256-colour palette block at the end.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "platform/Types.h"

namespace colvarin {

struct TPCXHeader {
  uint8_t Manufacturer = 0;
  uint8_t Version = 0;
  uint8_t Encoding = 0;
  uint8_t BitsPerPixel = 0;
  uint16_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  uint16_t HDpi = 0, VDpi = 0;
  std::array<uint8_t, 48> ColorMap{};
  uint8_t Reserved = 0;
  uint8_t NPlanes = 0;
  uint16_t BytesPerLine = 0;
  uint16_t PaletteInfo = 0;
  std::array<uint8_t, 58> Filler{};

  static constexpr int kSize = 128;
  void Read(std::span<const uint8_t, kSize> Bytes);
  std::array<uint8_t, kSize> Bytes() const;
};

inline constexpr int kPCXPaletteBlockSize = 769;
inline constexpr uint8_t kPCXPaletteMarker = 12;

// Message texts of the PCX reader and writer.
inline constexpr const char* SPCXIllegalIdentification = "Illegal identification byte in PCX file header";
inline constexpr const char* SPCXIllegalWidth = "Illegal width entry in PCX file header";
inline constexpr const char* SPCXIllegalHeight = "Illegal height entry in PCX file header";
inline constexpr const char* SPCXWidthTooLarge = "Width of PCX image is too large to handle";
inline constexpr const char* SPCXUnsupported = "Unsupported PCX format";
inline constexpr const char* SPCXAssignTo = "Can only AssignTo a TBitmap";
inline constexpr const char* SPCXClipboardLoad = "Loading from clipboard failed";
inline constexpr const char* SPCXClipboardSave = "Saving to clipboard failed";
inline constexpr const char* SPCXBitmapEmpty = "The bitmap is empty";

class TPCXFile : public TPersistent {
public:
  std::string ClassName() const override { return "TPCXFile"; }

  // Reads from the stream's position to its end; raises Exception on a bad header.
  void LoadFromStream(TStream& Stream);
  // Reads and checks the 128-byte header alone.
  void ReadHeader(TStream& Stream);
  void LoadFromFile(const std::string& FileName);
  // Writes the header, the first DataLength bytes of Data and, for 1 and 8 bits, the palette block.
  void SaveToStream(TStream& Stream);

  int Width() const { return Width_; }
  int Height() const { return Height_; }
  TPCXHeader& Header() { return Header_; }
  const TPCXHeader& Header() const { return Header_; }
  std::vector<uint8_t>& Data() { return Data_; }
  const std::vector<uint8_t>& Data() const { return Data_; }
  std::array<uint8_t, kPCXPaletteBlockSize>& PaletteBlock() { return PaletteBlock_; }
  const std::array<uint8_t, kPCXPaletteBlockSize>& PaletteBlock() const { return PaletteBlock_; }
  int ColorCount() const { return ColorCount_; }
  uint8_t Bits() const { return Bits_; }
  int DataLength() const { return DataLength_; }
  void SetDataLength(int Value) { DataLength_ = Value; }
  bool HasPalette() const { return HasPalette_; }

  // Sets the header for writing a picture of the given size and layout.
  void FillHeader(int Width, int Height, uint8_t BitsPerPixel, uint8_t Planes, uint16_t BytesPerLine);

private:
  int Height_ = 0;
  int Width_ = 0;
  TPCXHeader Header_;
  std::vector<uint8_t> Data_;
  std::array<uint8_t, kPCXPaletteBlockSize> PaletteBlock_{};
  int ColorCount_ = 0;
  uint8_t Bits_ = 0;
  int DataLength_ = 0;
  bool HasPalette_ = false;
};

}  // namespace colvarin
