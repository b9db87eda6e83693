#include "readers/RlaFormat.h"

#include "platform/ByteOrder.h"

namespace colvarin {

void TRLAHeader::Read(std::span<const uint8_t, kSize> B) {
  const auto at = [&B](size_t Offset) { return static_cast<int16_t>(LoadBE16(B, Offset)); };
  WindowLeft = at(0), WindowRight = at(2), WindowBottom = at(4), WindowTop = at(6);
  ActiveLeft = at(8), ActiveRight = at(10), ActiveBottom = at(12), ActiveTop = at(14);
  Frame = at(16);
  StorageType = at(18);
  ColourChannels = at(20);
  MatteChannels = at(22);
  // Gamma, chromaticities, names, dates and channel depths are not read.
}

}  // namespace colvarin
