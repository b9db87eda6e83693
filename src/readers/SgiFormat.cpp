#include "readers/SgiFormat.h"

#include "platform/ByteOrder.h"

namespace colvarin {

void TSGIHeader::Read(std::span<const uint8_t, kSize> B) {
  Magic = LoadBE16(B, 0);
  Storage = B[2];
  BytesPerChannel = B[3];
  Dimension = LoadBE16(B, 4);
  XSize = LoadBE16(B, 6);
  YSize = LoadBE16(B, 8);
  ZSize = LoadBE16(B, 10);
  // Minimum and maximum values, name and colour map are not read.
}

}  // namespace colvarin
