// One metafile record's bytes with little-endian loads that refuse to read past
// the record: a record that claims fields it does not hold makes the picture
// invalid instead of reading its neighbour's bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

namespace colvarin {

[[noreturn]] inline void InvalidMetafileRecord() { throw EInvalidGraphic(SInvalidMetafile); }

class TRecordView {
public:
  explicit TRecordView(std::span<const uint8_t> Bytes) : Bytes_(Bytes) {}

  size_t Size() const { return Bytes_.size(); }
  // True when Count bytes from At lie inside the record.
  bool Holds(size_t At, size_t Count) const { return At <= Bytes_.size() && Count <= Bytes_.size() - At; }
  std::span<const uint8_t> Bytes(size_t At, size_t Count) const {
    if (!Holds(At, Count)) InvalidMetafileRecord();
    return Bytes_.subspan(At, Count);
  }
  uint8_t U8(size_t At) const { return Bytes(At, 1)[0]; }
  uint16_t U16(size_t At) const { return LoadLE16(Bytes(At, 2)); }
  int16_t S16(size_t At) const { return static_cast<int16_t>(U16(At)); }
  uint32_t U32(size_t At) const { return LoadLE32(Bytes(At, 4)); }
  int32_t S32(size_t At) const { return static_cast<int32_t>(U32(At)); }
  float F32(size_t At) const { return std::bit_cast<float>(U32(At)); }

  // Count items of ItemBytes each from At must be in the record; checked before a caller
  // loops or allocates on a count the file gives.
  void NeedItems(size_t At, uint64_t Count, size_t ItemBytes) const {
    if (At > Bytes_.size() || Count > (Bytes_.size() - At) / ItemBytes) InvalidMetafileRecord();
  }

private:
  std::span<const uint8_t> Bytes_;
};

}  // namespace colvarin
