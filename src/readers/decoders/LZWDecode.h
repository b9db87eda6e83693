// The decoding loop both LZW flavours share; they differ in bit order, first code width,
// the moment the width grows, and their error text.
#pragma once

#include <span>

#include "platform/Exceptions.h"
#include "readers/decoders/Decoder.h"
#include "readers/decoders/LZWStringTable.h"

namespace colvarin {

struct TLZWFlavour {
  int Clear;          // clear code; end code = Clear + 1; the roots are 0 .. Clear - 1
  int FirstWidth;     // code width after a clear
  bool EarlyChange;   // TIFF grows the width one entry before GIF does
  const char* Error;  // message for a code beyond the table
};

// Decodes Source into Dest. Returns the bytes made and the packed bytes read up to the last code.
template <bool MsbFirst>
TDecodeResult LZWDecode(TLZWStringTable& Table, const TLZWFlavour& Flavour, std::span<const uint8_t> Source,
                        std::span<uint8_t> Dest) {
  Table.Reset(Flavour.Clear);
  const int clear = Flavour.Clear, end = clear + 1;
  const uint8_t* in = Source.data();
  const size_t inSize = Source.size();
  uint8_t* out = Dest.data();
  const size_t outSize = Dest.size();
  size_t inPos = 0, outPos = 0;
  uint64_t bits = 0;  // pending bits: the oldest highest (MSB first) or lowest
  int pending = 0;
  int width = Flavour.FirstWidth, nextFree = clear + 2, previous = -1;
  size_t previousAt = 0;  // where the previous code's string was written
  // The entry number at which the width grows.
  const int early = Flavour.EarlyChange ? 1 : 0;
  int growAt = (1 << width) - early;

  while (outPos < outSize) {
    if (pending < width) {
      // Four bytes at a time while they last; a code is at most 12 bits.
      if (inSize - inPos >= 4) {
        if constexpr (MsbFirst) {
          bits = (bits << 32) | (uint64_t{in[inPos]} << 24) | (uint64_t{in[inPos + 1]} << 16) |
                 (uint64_t{in[inPos + 2]} << 8) | uint64_t{in[inPos + 3]};
        } else {
          bits |= (uint64_t{in[inPos]} | (uint64_t{in[inPos + 1]} << 8) | (uint64_t{in[inPos + 2]} << 16) |
                   (uint64_t{in[inPos + 3]} << 24))
                  << pending;
        }
        inPos += 4;
        pending += 32;
      } else {
        while (pending < width && inPos < inSize) {
          if constexpr (MsbFirst)
            bits = (bits << 8) | in[inPos];
          else
            bits |= uint64_t{in[inPos]} << pending;
          ++inPos;
          pending += 8;
        }
        if (pending < width) break;  // the data ends inside a code
      }
    }
    int code;
    pending -= width;
    if constexpr (MsbFirst) {
      code = static_cast<int>(bits >> pending) & ((1 << width) - 1);
    } else {
      code = static_cast<int>(bits) & ((1 << width) - 1);
      bits >>= width;
    }

    if (code == end) break;
    if (code == clear) {
      width = Flavour.FirstWidth;
      growAt = (1 << width) - early;
      nextFree = clear + 2;
      previous = -1;
      continue;
    }
    if (previous < 0) {
      // Only a root can start a string: nothing else is defined yet.
      if (code >= clear) throw Exception(Flavour.Error);
      previousAt = outPos;
      out[outPos++] = static_cast<uint8_t>(code);
      previous = code;
      continue;
    }
    // The next free code itself is the string being defined: previous + its own first byte.
    if (code > nextFree || code >= TLZWStringTable::kSize) throw Exception(Flavour.Error);
    // A full table takes no more entries until the next clear code; codes then refer to it as it stands.
    if (nextFree < TLZWStringTable::kSize) {
      Table.Add(nextFree, previous, previousAt);
      ++nextFree;
      // With a GIF code size of 1 the first free code already passes the first limit.
      if (nextFree >= growAt && width < 12) {
        ++width;
        growAt = (1 << width) - early;
      }
    }
    previousAt = outPos;
    outPos += Table.Emit(code, out, outPos, outSize - outPos);
    previous = code;
  }
  // The four-byte refill may have read ahead of the last code used.
  return {inPos - static_cast<size_t>(pending / 8), outPos};
}

}  // namespace colvarin
