// "Can this stream still yield N bytes?": the check a reader makes before it
// allocates for what a header announces. Coded data may expand: a codec states
// at most how many output bytes one input byte gives, plus a fixed allowance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Stream.h"

namespace colvarin {

struct TExpansion {
  int64_t Ratio = 1;  // output bytes per input byte, at most
  int64_t Slack = 0;  // input bytes granted on top of those present
};

// Raw bytes: what is there is what comes out.
inline constexpr TExpansion kStored{};

// Whether Available input bytes can yield Needed output bytes; never overflows.
// Negative needs are never met; a negative availability counts as none.
bool CanYield(int64_t Available, int64_t Needed, TExpansion Codec = kStored);
// The same for the bytes left from the stream's position to its end.
bool CanYield(TStream& Stream, int64_t Needed, TExpansion Codec = kStored);

// Raises EInvalidGraphic(Message) unless the stream can yield Needed bytes.
void RequireYield(TStream& Stream, int64_t Needed, TExpansion Codec = kStored,
                  const std::string& Message = SInvalidImage);

// Reads exactly Count bytes into a new buffer: EInvalidGraphic(Message) when the
// stream holds fewer (checked before allocating), EOutOfMemory when memory lacks.
std::vector<uint8_t> ReadExactly(TStream& Stream, int64_t Count, const std::string& Message = SInvalidImage);
// The same for readers that take a stream ending early as a failed read: EReadError.
std::vector<uint8_t> ReadExactlyOrFail(TStream& Stream, int64_t Count);
// Moves past Count bytes the stream holds, or raises EReadError before moving.
void SkipExactly(TStream& Stream, int64_t Count);

}  // namespace colvarin
