/*
 * Turns the size of an input into a ceiling on what may be allocated for it, then counts that
 * ceiling down; a charge that does not fit throws before anything is subtracted.
 */
#include "platform/LoadBudget.h"

#include <algorithm>
#include <limits>

#include "platform/Bitmap.h"

namespace colvarin {

TLoadBudget::TLoadBudget(int64_t Bytes) : Left_(std::clamp<int64_t>(Bytes, 0, kMaxBitmapBytes)) {}

TLoadBudget TLoadBudget::ForInput(int64_t StreamBytes, TExpansion Codec, int64_t Floor) {
  const int64_t input = std::max<int64_t>(StreamBytes, 0) + Codec.Slack;
  const int64_t ratio = std::max<int64_t>(Codec.Ratio, 1);
  // Dividing first detects an overflow without causing one: at a ratio of 1000, an input above
  // about 9.2e15 bytes takes the cap.
  const int64_t output = input > std::numeric_limits<int64_t>::max() / ratio ? kMaxBitmapBytes : input * ratio;
  return TLoadBudget(std::max(output, Floor));
}

void TLoadBudget::Charge(int64_t Bytes, const std::string& Message) {
  if (!CanCharge(Bytes)) throw EOutOfMemory(Message);
  Left_ -= Bytes;
}

void TLoadBudget::ChargePicture(int64_t Bytes, int64_t Width, int64_t Height) {
  if (!CanCharge(Bytes)) PictureTooLarge(Width, Height);
  Left_ -= Bytes;
}

void PictureTooLarge(int64_t Width, int64_t Height) {
  throw EOutOfMemory(Format(SBitmapTooLarge, {std::to_string(Width), std::to_string(Height)}));
}

}  // namespace colvarin
