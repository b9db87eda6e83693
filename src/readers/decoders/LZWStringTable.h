// The string table the two LZW decoders share. Every string an entry stands for has already
// been written to the output in one piece (the previous code's string and the first byte
// after it), so an entry keeps only where that piece starts and its length, and a code is
// decoded by copying from the output itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace colvarin {

class TLZWStringTable {
public:
  static constexpr int kSize = 4096;

  // Codes below Roots are the single bytes of their value.
  void Reset(int Roots) { Roots_ = Roots; }

  // Entry = the string of Previous, written at PreviousAt, followed by the byte after it.
  void Add(int Entry, int Previous, size_t PreviousAt) {
    At_[Entry] = static_cast<uint32_t>(PreviousAt);
    Length_[Entry] = static_cast<uint16_t>(Length(Previous) + 1);
  }

  size_t Length(int Code) const { return Code < Roots_ ? 1 : Length_[Code]; }

  // Writes the string of Code at Out + Pos, at most Room bytes of it; returns the count. The
  // bytes from Pos to Pos + Room belong to the output: short strings are moved 16 bytes at a
  // time, and what lands past their end is overwritten by the strings that follow.
  size_t Emit(int Code, uint8_t* Out, size_t Pos, size_t Room) const {
    if (Code < Roots_) {
      Out[Pos] = static_cast<uint8_t>(Code);
      return 1;
    }
    const size_t length = Length_[Code] < Room ? Length_[Code] : Room;
    const size_t from = At_[Code];
    if (Room >= 16 && length <= 16 && from + length <= Pos) {
      // Both halves are loaded before either is stored: the source may reach into the target.
      uint64_t a, b;
      std::memcpy(&a, Out + from, 8);
      std::memcpy(&b, Out + from + 8, 8);
      std::memcpy(Out + Pos, &a, 8);
      std::memcpy(Out + Pos + 8, &b, 8);
    } else if (from + length <= Pos) {
      std::memcpy(Out + Pos, Out + from, length);
    } else {
      // The string being defined by this very code: it overlaps its own copy, byte by byte.
      for (size_t i = 0; i < length; ++i) Out[Pos + i] = Out[from + i];
    }
    return length;
  }

private:
  int Roots_ = 256;
  uint32_t At_[kSize] = {};
  uint16_t Length_[kSize] = {};
};

}  // namespace colvarin
