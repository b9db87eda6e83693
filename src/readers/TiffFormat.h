// The TIFF file layout: the 8-byte header, tag numbers and entry types of the TIFF standard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace colvarin {

inline constexpr const char* STIFFInvalid = "Invalid TIFF file.";

// Tag numbers of the TIFF standard that the reader uses.
enum TTIFFTag : uint16_t {
  ttImageWidth = 256,
  ttImageLength = 257,
  ttBitsPerSample = 258,
  ttCompression = 259,
  ttPhotometric = 262,
  ttFillOrder = 266,
  ttStripOffsets = 273,
  ttSamplesPerPixel = 277,
  ttRowsPerStrip = 278,
  ttStripByteCounts = 279,
  ttPlanarConfiguration = 284,
  ttPredictor = 317,
  ttColorMap = 320,
  ttTileWidth = 322,
  ttExtraSamples = 338,
  ttSampleFormat = 339,
  ttYCbCrCoefficients = 529,
  ttYCbCrSubSampling = 530,
  ttReferenceBlackWhite = 532,
};

// Entry types 1 to 10 of the TIFF standard.
enum TTIFFType : uint16_t {
  tyByte = 1, tyAscii, tyShort, tyLong, tyRational, tySByte, tyUndefined, tySShort, tySLong, tySRational
};

struct TTIFFEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint32_t Count = 0;
  uint8_t Value[4] = {};  // as stored: the value itself when it fits, else the list's file position
};

// The 8-byte header: byte order, 42, first directory position.
struct TTIFFHeader {
  static constexpr size_t kSize = 8;
  bool BigEndian = false;  // "MM"; anything else reads as "II"
  uint16_t Version = 0;
  uint32_t FirstIFD = 0;
  void Read(std::span<const uint8_t, kSize> Bytes);
};

// Bytes per element of an entry type; 0 for those the reader does not list.
int TIFFTypeSize(uint16_t Type);


}  // namespace colvarin
