// What one file may make its reader allocate. A reader makes one budget per file and
// charges it as it allocates (frames, strips, text, icon entries), so that a damaged
// header cannot ask for more than the file could fill.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exceptions.h"
#include "platform/StreamBudget.h"

namespace colvarin {

// The cap for codecs whose output has no bound in their input (run-length BMP with its
// skips, arithmetic-coded JPEG): a few bytes may announce any picture, so such a picture
// is held to this many bytes at 24 bits, far below the bitmap cap.
inline constexpr int64_t kUnboundedCodecBytes = int64_t{256} << 20;

class TLoadBudget {
public:
  // Bytes, within the bitmap cap; a negative amount is none.
  explicit TLoadBudget(int64_t Bytes);
  // What StreamBytes of input can give through Codec, never less than Floor.
  static TLoadBudget ForInput(int64_t StreamBytes, TExpansion Codec, int64_t Floor = 0);

  int64_t Left() const { return Left_; }
  bool CanCharge(int64_t Bytes) const { return Bytes >= 0 && Bytes <= Left_; }
  // Takes Bytes from the budget; past it raises EOutOfMemory(Message) and takes nothing.
  void Charge(int64_t Bytes, const std::string& Message = SOutOfMemory);
  // The same, for a picture of Width x Height: the message names its size.
  void ChargePicture(int64_t Bytes, int64_t Width, int64_t Height);

private:
  int64_t Left_;
};

// "Image trop grande (W x H)", what a picture past a cap raises.
[[noreturn]] void PictureTooLarge(int64_t Width, int64_t Height);

}  // namespace colvarin
