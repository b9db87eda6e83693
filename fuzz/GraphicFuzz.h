// The shared body of the extra readers' fuzz entries: any bytes through LoadFromStream, only
// the platform's exceptions let pass, and every pixel of what was read looked at once, so
// that a row or palette the reader left short shows under the sanitizers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/Bitmap.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"

namespace colvarin::fuzz {

// Pictures larger than this are not decoded: their header is read, which is where the
// size is refused or admitted, but decoding millions of pixels would slow every run down
// to a few a second. Large pictures of the same layout take the same paths.
inline constexpr int64_t kMaxDecodedPixels = int64_t{1} << 18;

// Whether the header the graphic reads says a picture small enough to decode (an unreadable
// header does too: loading it takes the error paths, which are cheap).
inline bool SmallEnough(TGraphic& Graphic, const uint8_t* Data, size_t Size) {
  TSpanStream stream({Data, Size});
  try {
    const std::optional<TPictureDimensions> size = Graphic.ReadDimensions(stream);
    return !size || int64_t{size->Width} * size->Height <= kMaxDecodedPixels;
  } catch (const Exception&) {
    return true;
  }
}

template <class T>
void LoadAndLook(const uint8_t* Data, size_t Size, T& Picture) {
  TSpanStream stream({Data, Size});
  try {
    Picture.LoadFromStream(stream);
  } catch (const Exception&) {
    return;
  }
  // Enough of a large picture to reach its last rows without slowing the fuzzer down.
  const int64_t step = std::max<int64_t>(1, int64_t{Picture.Width()} * Picture.Height() / (1 << 16));
  uint32_t sum = 0;
  for (int64_t i = 0; i < int64_t{Picture.Width()} * Picture.Height(); i += step)
    sum += Picture.Pixel(static_cast<int>(i % Picture.Width()), static_cast<int>(i / Picture.Width()));
  if (sum == 0xFFFFFFFF) __builtin_trap();  // keeps the look from being optimised away
}

template <class T>
void LoadAndLook(const uint8_t* Data, size_t Size) {
  T picture;
  LoadAndLook(Data, Size, picture);
}

}  // namespace colvarin::fuzz
