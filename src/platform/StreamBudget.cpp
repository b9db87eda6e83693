/*
 * Weighs a byte count that a header announces against what the stream still holds, so that a
 * reader refuses before it allocates or moves. The arithmetic overload decides; the stream
 * overload feeds it Remaining(), and the reading and skipping functions go through that one,
 * differing in the exception they raise.
 */
#include "platform/StreamBudget.h"

#include <algorithm>
#include <limits>

#include "platform/OutOfMemory.h"

namespace colvarin {

bool CanYield(int64_t Available, int64_t Needed, TExpansion Codec) {
  // Ratio of at least 1 keeps the divisions below defined; Slack of at least 0 keeps kMax - Slack
  // from overflowing.
  if (Needed < 0 || Codec.Ratio < 1 || Codec.Slack < 0) return false;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t input = std::max<int64_t>(Available, 0);
  // With Ratio 64 and Slack 3, 10 input bytes grant 13: 832 output bytes pass, 833 leave a
  // remainder and fail.
  const int64_t granted = input > kMax - Codec.Slack ? kMax : input + Codec.Slack;
  // Needed <= Ratio * granted, without forming the product.
  return Needed / Codec.Ratio < granted || (Needed / Codec.Ratio == granted && Needed % Codec.Ratio == 0);
}

bool CanYield(TStream& Stream, int64_t Needed, TExpansion Codec) {
  return CanYield(Stream.Remaining(), Needed, Codec);
}

void RequireYield(TStream& Stream, int64_t Needed, TExpansion Codec, const std::string& Message) {
  if (!CanYield(Stream, Needed, Codec)) throw EInvalidGraphic(Message);
}

std::vector<uint8_t> ReadExactly(TStream& Stream, int64_t Count, const std::string& Message) {
  RequireYield(Stream, Count, kStored, Message);
  std::vector<uint8_t> data = AllocateBytes(Count);
  Stream.ReadBuffer(data.data(), Count);
  return data;
}

std::vector<uint8_t> ReadExactlyOrFail(TStream& Stream, int64_t Count) {
  if (!CanYield(Stream, Count)) throw EReadError(SReadError);
  std::vector<uint8_t> data = AllocateBytes(Count);
  Stream.ReadBuffer(data.data(), Count);
  return data;
}

void SkipExactly(TStream& Stream, int64_t Count) {
  if (!CanYield(Stream, Count)) throw EReadError(SReadError);
  Stream.Seek(Count, TSeekOrigin::soCurrent);
}

}  // namespace colvarin
