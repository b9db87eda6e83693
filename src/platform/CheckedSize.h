// Size arithmetic for pictures read from files: every product that sizes a
// buffer is checked before the buffer exists, against the bitmap cap.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/Exceptions.h"

namespace colvarin {

// A * B for non-negative factors, or nothing when either is negative or the
// product passes Limit.
constexpr std::optional<int64_t> MulWithin(int64_t A, int64_t B,
                                           int64_t Limit = std::numeric_limits<int64_t>::max()) {
  if (A < 0 || B < 0 || Limit < 0) return std::nullopt;
  if (A != 0 && B > Limit / A) return std::nullopt;
  return A * B;
}

// Bytes of one row of Width pixels of BitsPerPixel bits, padded to AlignmentBits
// (8, 16 or 32). A negative width or a depth below 1 raises EInvalidGraphic(Message);
// a row beyond the bitmap cap raises EOutOfMemory.
int64_t CheckedRowBytes(int64_t Width, int64_t BitsPerPixel, int AlignmentBits = 8,
                        const std::string& Message = SInvalidImage);

// Bytes of Height such rows, with the same errors (EOutOfMemory names the size).
int64_t CheckedImageBytes(int64_t Width, int64_t Height, int64_t BitsPerPixel, int AlignmentBits = 8,
                          const std::string& Message = SInvalidImage);

// Whether a bitmap of that size and depth fits the cap (rows padded to 32 bits) and int.
bool BitmapFits(int64_t Width, int64_t Height, int BitsPerPixel);
// Raises what allocating such a bitmap would: EInvalidGraphic(Message) for a negative
// size, EOutOfMemory "Image trop grande (W x H)" past the cap or past INT_MAX either way.
void CheckBitmapSize(int64_t Width, int64_t Height, int BitsPerPixel, const std::string& Message = SInvalidImage);

}  // namespace colvarin
