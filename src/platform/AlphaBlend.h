// The one blend of a colour with alpha over an opaque one: pictures with alpha
// look the same whether opened or pasted.
#pragma once

#include <cstdint>

namespace colvarin {

// Source over Target with Alpha (0 transparent, 255 opaque), one channel.
inline uint8_t BlendChannel(unsigned Source, unsigned Alpha, unsigned Target) {
  return static_cast<uint8_t>((Source * Alpha + (255 - Alpha) * Target + 255) >> 8);
}

// B, G, R over the B, G, R bytes at Target.
inline void BlendPixel(uint8_t* Target, uint8_t B, uint8_t G, uint8_t R, unsigned Alpha) {
  Target[0] = BlendChannel(B, Alpha, Target[0]);
  Target[1] = BlendChannel(G, Alpha, Target[1]);
  Target[2] = BlendChannel(R, Alpha, Target[2]);
}

}  // namespace colvarin
