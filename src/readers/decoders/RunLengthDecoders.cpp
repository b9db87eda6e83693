/*
 * Expands five run-length formats into a caller's buffer. Each decoder walks Source with its own
 * index and writes through a TOut cursor, so a packet longer than the room left is clipped, while
 * one that promises more input than remains is cut to what is there. Each ends by passing Finish
 * the bytes read and the bytes written.
 */
#include "readers/decoders/RunLengthDecoders.h"

#include <algorithm>
#include <cstring>

namespace colvarin {

namespace {

// Output cursor that drops what passes the end of the buffer.
struct TOut {
  uint8_t* Data;
  size_t Size;
  size_t Pos = 0;

  bool Full() const { return Pos >= Size; }
  void Fill(uint8_t Value, size_t Count) {
    // Pos never passes Size, so the subtraction cannot wrap; with Size 10 and Pos 8, a run of 5
    // becomes 2.
    Count = std::min(Count, Size - Pos);
    if (Count == 0) return;
    std::memset(Data + Pos, Value, Count);
    Pos += Count;
  }
  void Copy(const uint8_t* From, size_t Count) {
    Count = std::min(Count, Size - Pos);
    if (Count == 0) return;
    std::memcpy(Data + Pos, From, Count);
    Pos += Count;
  }
};

}  // namespace

TDecodeResult TPackbitsRLE::Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) {
  TOut out{Dest.data(), Dest.size()};
  const size_t size = Source.size();
  size_t in = 0;
  while (in < size && !out.Full()) {
    // The cast gives the byte its sign: 0xFE becomes -2, a run of 1 - (-2) = 3 copies.
    const int n = static_cast<int8_t>(Source[in++]);
    if (n >= 0) {
      const size_t count = std::min<size_t>(static_cast<size_t>(n) + 1, size - in);
      out.Copy(Source.data() + in, count);
      in += count;
    } else if (n != -128) {
      if (in >= size) break;
      out.Fill(Source[in++], static_cast<size_t>(1 - n));
    }
  }
  return Finish(Dest, in, out.Pos);
}

TDecodeResult TPCXRLE::Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) {
  TOut out{Dest.data(), Dest.size()};
  const size_t size = Source.size();
  size_t in = 0;
  while (in < size && !out.Full()) {
    const uint8_t b = Source[in++];
    if (b < 0xC0) {
      // Needs no bounds test of its own, since the loop condition has just found room for one
      // byte.
      out.Data[out.Pos++] = b;
    } else {
      if (in >= size) break;
      out.Fill(Source[in++], b & 0x3Fu);
    }
  }
  return Finish(Dest, in, out.Pos);
}

TDecodeResult TSGIRLE::Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) {
  TOut out{Dest.data(), Dest.size()};
  const size_t step = static_cast<size_t>(SampleSize_);
  // Whole samples only: a half sample at the end is not data.
  const size_t size = Source.size() - Source.size() % step;
  // The packet byte is the word's low byte; a sample is its high byte.
  const size_t low = step - 1;
  size_t in = 0;
  while (in < size && !out.Full()) {
    const uint8_t b = Source[in + low];
    in += step;
    const size_t count = b & 0x7Fu;
    if (count == 0) break;
    if (b & 0x80) {
      // Counts whole samples left: with 2-byte samples, the word 00 83 takes three samples, moves
      // in by six and outputs three bytes.
      const size_t n = std::min(count, (size - in) / step);
      if (step == 1) {
        out.Copy(Source.data() + in, n);
      } else {
        for (size_t i = 0; i < n && !out.Full(); ++i) out.Data[out.Pos++] = Source[in + i * step];
      }
      in += n * step;
    } else {
      if (in >= size) break;
      out.Fill(Source[in], count);
      in += step;
    }
  }
  return Finish(Dest, in, out.Pos);
}

TDecodeResult TCUTRLE::Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) {
  TOut out{Dest.data(), Dest.size()};
  const size_t size = Source.size();
  // Skips the two length bytes without using them; a shorter source is consumed whole and yields
  // nothing.
  size_t in = std::min<size_t>(2, size);
  // The whole row is read up to its end byte even when the output is full, so that Consumed
  // points at the next row.
  while (in < size) {
    const uint8_t b = Source[in++];
    const size_t count = b & 0x7Fu;
    // Tests the whole byte, not count: 0x80 is an empty run that takes its value byte and lets the
    // row go on.
    if (b == 0) break;
    if (b & 0x80) {
      if (in >= size) break;
      out.Fill(Source[in++], count);
    } else {
      const size_t n = std::min(count, size - in);
      out.Copy(Source.data() + in, n);
      in += n;
    }
  }
  return Finish(Dest, in, out.Pos);
}

TDecodeResult TRLADecoder::Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) {
  TOut out{Dest.data(), Dest.size()};
  const size_t size = Source.size();
  size_t in = 0;
  while (in < size && !out.Full()) {
    const int n = static_cast<int8_t>(Source[in++]);
    if (n < 0) {
      // The lowest value, -128, is an ordinary packet here and copies 128 bytes.
      const size_t count = std::min<size_t>(static_cast<size_t>(-n), size - in);
      out.Copy(Source.data() + in, count);
      in += count;
    } else {
      if (in >= size) break;
      out.Fill(Source[in++], static_cast<size_t>(n) + 1);
    }
  }
  return Finish(Dest, in, out.Pos);
}

}  // namespace colvarin
