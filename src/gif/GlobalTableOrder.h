// The order of a global colour table that lets the frames drawn on it take the
// smallest code sizes. A frame's code size follows its highest index (its transparent
// one included): a frame of 100 colours whose indexes all fall below 128 is written
// with 7 bits, a bit less for every code up to the first widening of the codes and
// the table filling 128 codes later. So the colours that many small frames share
// come first, and the colours no frame draws last.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

namespace colvarin {

struct TTableUse {
  std::bitset<256> Drawn;    // the indexes the frame draws with
  bool Transparent = false;  // it needs one more index, one it does not draw
  int64_t Weight = 0;        // its pixels: of two frames, the larger gains more
};

// The new order of a table of Colours entries: Order[new index] = old index, every
// old index once, those no frame draws after the others.
std::vector<int> GlobalTableOrder(int Colours, std::span<const TTableUse> Frames);

}  // namespace colvarin
