// The string table the two LZW decoders share: 4096 entries of (prefix, suffix), with each
// string's length and first byte kept so that a string is written straight into the output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace colvarin {

class TLZWStringTable {
public:
  static constexpr int kSize = 4096;

  // Entries 0 .. Roots-1 become the single bytes 0 .. Roots-1.
  void Reset(int Roots) {
    for (int i = 0; i < Roots; ++i) {
      Prefix_[i] = 0;
      Suffix_[i] = static_cast<uint8_t>(i);
      First_[i] = static_cast<uint8_t>(i);
      Length_[i] = 1;
    }
  }

  // Entry = string of Prefix followed by Suffix. Prefix is always an earlier, defined entry,
  // so every string is a finite chain of at most kSize entries.
  void Add(int Entry, int Prefix, uint8_t Suffix) {
    Prefix_[Entry] = static_cast<uint16_t>(Prefix);
    Suffix_[Entry] = Suffix;
    First_[Entry] = First_[Prefix];
    Length_[Entry] = static_cast<uint16_t>(Length_[Prefix] + 1);
  }

  uint8_t First(int Code) const { return First_[Code]; }

  // Writes the string of Code to Out, at most Room bytes of it (the head); returns the count.
  size_t Emit(int Code, uint8_t* Out, size_t Room) const {
    size_t length = Length_[Code];
    if (length == 1) {
      if (Room == 0) return 0;
      *Out = Suffix_[Code];
      return 1;
    }
    // The walk runs from the last byte to the first: skip what does not fit.
    for (; length > Room; --length) Code = Prefix_[Code];
    for (size_t i = length; i > 0; --i) {
      Out[i - 1] = Suffix_[Code];
      Code = Prefix_[Code];
    }
    return length;
  }

private:
  uint16_t Prefix_[kSize] = {};
  uint8_t Suffix_[kSize] = {};
  uint8_t First_[kSize] = {};
  uint16_t Length_[kSize] = {};
};

}  // namespace colvarin
