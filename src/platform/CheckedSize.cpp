/*
 * Works out the bytes of padded rows and whole images in 64-bit arithmetic, refusing a product
 * before it is formed if it would pass the limit. The Checked functions raise on a bad size, while
 * BitmapFits gives the verdict of CheckBitmapSize as a bool. They share RowBytesWithin, so their
 * padding cannot drift apart.
 */
#include "platform/CheckedSize.h"

#include <climits>

#include "platform/Bitmap.h"
#include "platform/LoadBudget.h"

namespace colvarin {

namespace {

// Must never return: callers read the optional right after the test that leads here.
[[noreturn]] void TooLarge(int64_t Width, int64_t Height) { PictureTooLarge(Width, Height); }

// Every bitmap measures itself in int.
bool FitsInt(int64_t Width, int64_t Height) { return Width <= INT_MAX && Height <= INT_MAX; }

// Padded row bytes, or nothing past the cap.
std::optional<int64_t> RowBytesWithin(int64_t Width, int64_t BitsPerPixel, int AlignmentBits) {
  const int64_t capBits = kMaxBitmapBytes * 8;
  const auto bits = MulWithin(Width, BitsPerPixel, capBits);
  if (!bits) return std::nullopt;
  const int64_t align = AlignmentBits;
  // Rounds the bits up to the alignment: 10 pixels of 24 bits are 240 bits, which at 32 become
  // 256, or 32 bytes.
  return ((*bits + align - 1) / align * align) / 8;
}

void CheckArguments(int64_t Width, int64_t Height, int64_t BitsPerPixel, int AlignmentBits,
                    const std::string& Message) {
  const bool alignmentOk = AlignmentBits == 8 || AlignmentBits == 16 || AlignmentBits == 32;
  if (Width < 0 || Height < 0 || BitsPerPixel < 1 || !alignmentOk) throw EInvalidGraphic(Message);
}

}  // namespace

int64_t CheckedRowBytes(int64_t Width, int64_t BitsPerPixel, int AlignmentBits, const std::string& Message) {
  CheckArguments(Width, 0, BitsPerPixel, AlignmentBits, Message);
  const auto row = RowBytesWithin(Width, BitsPerPixel, AlignmentBits);
  // Padding is added after the cap test in RowBytesWithin, so the rounded row is compared again.
  if (!row || *row > kMaxBitmapBytes) TooLarge(Width, 1);
  return *row;
}

int64_t CheckedImageBytes(int64_t Width, int64_t Height, int64_t BitsPerPixel, int AlignmentBits,
                          const std::string& Message) {
  CheckArguments(Width, Height, BitsPerPixel, AlignmentBits, Message);
  const auto row = RowBytesWithin(Width, BitsPerPixel, AlignmentBits);
  if (!row) TooLarge(Width, Height);
  const auto total = MulWithin(*row, Height, kMaxBitmapBytes);
  if (!total) TooLarge(Width, Height);
  return *total;
}

bool BitmapFits(int64_t Width, int64_t Height, int BitsPerPixel) {
  if (Width < 0 || Height < 0 || BitsPerPixel < 1 || !FitsInt(Width, Height)) return false;
  const auto row = RowBytesWithin(Width, BitsPerPixel, 32);
  return row && MulWithin(*row, Height, kMaxBitmapBytes).has_value();
}

void CheckBitmapSize(int64_t Width, int64_t Height, int BitsPerPixel, const std::string& Message) {
  // Negative sizes skip this test so that CheckedImageBytes raises Message for them.
  if (Width >= 0 && Height >= 0 && !FitsInt(Width, Height)) TooLarge(Width, Height);
  CheckedImageBytes(Width, Height, BitsPerPixel, 32, Message);
}

}  // namespace colvarin
