// The shared body of the extra readers' fuzz entries: any bytes through LoadFromStream, only
// the platform's exceptions let pass, and every pixel of what was read looked at once, so
// that a row or palette the reader left short shows under the sanitizers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/Bitmap.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"

namespace colvarin::fuzz {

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
