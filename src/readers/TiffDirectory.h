// A TIFF file's header and first image directory, and the lookups of its tags.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Stream.h"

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
  // Raises Exception(STIFFInvalid) unless the version is 42.
  void Read(std::span<const uint8_t> Bytes);
};

class TTIFFDirectory {
public:
  // Reads the header and the first directory from the stream's position, which becomes the
  // base of every file position. A directory or list past the stream's end raises EReadError.
  void Read(TStream& Stream);

  bool BigEndian() const { return Header_.BigEndian; }
  // The stream position at which the TIFF data begins: file positions count from it.
  int64_t Base() const { return Base_; }
  const TTIFFEntry* Find(uint16_t Tag) const;
  // A single value (BYTE, SHORT, LONG and their signed kinds); Default when absent or of another type.
  uint32_t Value(uint16_t Tag, uint32_t Default) const;
  uint32_t Count(uint16_t Tag, uint32_t Default) const;
  // Every value of an integer entry, read by its type from the entry itself when they fit in
  // its four bytes, else from the file; empty when absent or not of an integer type.
  std::vector<uint32_t> List(uint16_t Tag) const;
  // A RATIONAL list as numbers; empty when absent, of another type, or a zero denominator.
  std::vector<double> Rationals(uint16_t Tag) const;

  const std::vector<TTIFFEntry>& Entries() const { return Entries_; }

private:
  std::vector<uint8_t> ReadAt(uint32_t Offset, uint64_t Size) const;

  TStream* Stream_ = nullptr;
  int64_t Base_ = 0;
  TTIFFHeader Header_;
  std::vector<TTIFFEntry> Entries_;
};

// Bytes per element of an entry type; 0 for those the reader does not list.
int TIFFTypeSize(uint16_t Type);

}  // namespace colvarin
