// A TIFF file's first image directory, and the lookups of its tags.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Stream.h"
#include "readers/TiffFormat.h"

namespace colvarin {

class TTIFFDirectory {
public:
  // Reads the header and the first directory from the stream's position, which becomes the
  // base of every file position. A version other than 42 raises Exception(STIFFInvalid); a
  // directory or list past the stream's end raises EReadError.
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

}  // namespace colvarin
