/*
 * Gives element sizes and unpacks the 8-byte header, whose first two bytes must be examined first,
 * since they set the byte order for loading the other fields.
 */
#include "readers/TiffFormat.h"

#include "platform/ByteOrder.h"

namespace colvarin {

int TIFFTypeSize(uint16_t Type) {
  switch (Type) {
    case tyByte: case tyAscii: case tySByte: case tyUndefined: return 1;
    case tyShort: case tySShort: return 2;
    case tyLong: case tySLong: return 4;
    case tyRational: case tySRational: return 8;
    default: return 0;
  }
}

void TTIFFHeader::Read(std::span<const uint8_t, kSize> Bytes) {
  BigEndian = Bytes[0] == 'M' && Bytes[1] == 'M';
  Version = Load16(Bytes, 2, BigEndian);
  FirstIFD = Load32(Bytes, 4, BigEndian);
}

}  // namespace colvarin
