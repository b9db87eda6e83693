/*
 * Converts runs of pixels between a bitmap row and packed blue, green, red bytes. In both
 * directions X counts pixels from the start of Row, while the triples start at the beginning of
 * Bgr. Indexed formats go through a palette when decoding and through a nearest-colour cache when
 * encoding; the others are pure bit work. Neither function checks buffer sizes, so the caller must
 * supply rows that hold X + Count pixels and 3 * Count bytes of triples.
 */
#include "platform/PixelCodec.h"

#include <cstring>

#include "platform/IndexUnpack.h"

namespace colvarin {

namespace {
// The top bits are repeated in the low ones so the full range is reached: 31 becomes 248 | 7 =
// 255, and 16 becomes 128 | 4 = 132.
inline uint8_t Expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
inline uint8_t Expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

inline void PutEntry(const TPalette& Palette, unsigned Index, uint8_t* Bgr) {
  // An index past the end of a short palette decodes as black instead of reading outside the
  // table.
  if (Index < static_cast<unsigned>(Palette.Count())) {
    const TPaletteEntry& e = Palette[static_cast<int>(Index)];
    Bgr[0] = e.peBlue;
    Bgr[1] = e.peGreen;
    Bgr[2] = e.peRed;
  } else {
    Bgr[0] = Bgr[1] = Bgr[2] = 0;
  }
}
}  // namespace

void DecodeRow(const uint8_t* Row, int X, int Count, TPixelFormat Format, const TPalette& Palette, uint8_t* Bgr) {
  if (Count <= 0) return;
  switch (Format) {
    case pf1bit: {
      // The span starts at pixel 0 and is sized for X + Count pixels because the index used below
      // counts from the row's start, not from X.
      const std::span<const uint8_t> row(Row, PackedBytes(static_cast<size_t>(X + Count), 1));
      for (int i = 0; i < Count; ++i) PutEntry(Palette, IndexAt(row, static_cast<size_t>(X + i), 1), Bgr + 3 * i);
      break;
    }
    case pf4bit: {
      const std::span<const uint8_t> row(Row, PackedBytes(static_cast<size_t>(X + Count), 4));
      for (int i = 0; i < Count; ++i) PutEntry(Palette, IndexAt(row, static_cast<size_t>(X + i), 4), Bgr + 3 * i);
      break;
    }
    case pf8bit:
      for (int i = 0; i < Count; ++i) PutEntry(Palette, Row[X + i], Bgr + 3 * i);
      break;
    case pf15bit:
      for (int i = 0; i < Count; ++i) {
        // The low byte comes first: bytes E0 03 give 0x03E0, which is green 31 and nothing else.
        const unsigned v = Row[2 * (X + i)] | (Row[2 * (X + i) + 1] << 8);
        Bgr[3 * i] = Expand5(v & 31);
        Bgr[3 * i + 1] = Expand5((v >> 5) & 31);
        Bgr[3 * i + 2] = Expand5((v >> 10) & 31);
      }
      break;
    case pf16bit:
      for (int i = 0; i < Count; ++i) {
        const unsigned v = Row[2 * (X + i)] | (Row[2 * (X + i) + 1] << 8);
        Bgr[3 * i] = Expand5(v & 31);
        // Here green has six bits, which moves red up to bit 11.
        Bgr[3 * i + 1] = Expand6((v >> 5) & 63);
        Bgr[3 * i + 2] = Expand5((v >> 11) & 31);
      }
      break;
    case pf24bit:
      std::memcpy(Bgr, Row + 3 * X, static_cast<size_t>(Count) * 3);
      break;
    default:  // pfDevice, pf32bit, pfCustom: blue, green, red, alpha
      for (int i = 0; i < Count; ++i) {
        const uint8_t* p = Row + 4 * (X + i);
        Bgr[3 * i] = p[0];
        Bgr[3 * i + 1] = p[1];
        Bgr[3 * i + 2] = p[2];
      }
      break;
  }
}

// Cache is dereferenced for the 1, 4 and 8 bit formats and ignored by the rest, so it may be null
// only for those others.
void EncodeRow(const uint8_t* Bgr, int X, int Count, TPixelFormat Format, TNearestColorCache* Cache, uint8_t* Row) {
  if (Count <= 0) return;
  switch (Format) {
    case pf1bit: {
      const std::span<uint8_t> row(Row, PackedBytes(static_cast<size_t>(X + Count), 1));
      // The triples are stored blue first but Index takes red first, hence the reversed offsets.
      for (int i = 0; i < Count; ++i)
        SetIndexAt(row, static_cast<size_t>(X + i), 1, Cache->Index(Bgr[3 * i + 2], Bgr[3 * i + 1], Bgr[3 * i]));
      break;
    }
    case pf4bit: {
      const std::span<uint8_t> row(Row, PackedBytes(static_cast<size_t>(X + Count), 4));
      for (int i = 0; i < Count; ++i)
        SetIndexAt(row, static_cast<size_t>(X + i), 4, Cache->Index(Bgr[3 * i + 2], Bgr[3 * i + 1], Bgr[3 * i]));
      break;
    }
    case pf8bit:
      for (int i = 0; i < Count; ++i) Row[X + i] = Cache->Index(Bgr[3 * i + 2], Bgr[3 * i + 1], Bgr[3 * i]);
      break;
    case pf15bit:
      for (int i = 0; i < Count; ++i) {
        // Dropping the low three bits undoes Expand5 exactly (132 >> 3 is 16 again), so decoded
        // pixels encode back to the same value.
        const unsigned v = (Bgr[3 * i] >> 3) | ((Bgr[3 * i + 1] >> 3) << 5) | ((Bgr[3 * i + 2] >> 3) << 10);
        Row[2 * (X + i)] = static_cast<uint8_t>(v);
        Row[2 * (X + i) + 1] = static_cast<uint8_t>(v >> 8);
      }
      break;
    case pf16bit:
      for (int i = 0; i < Count; ++i) {
        const unsigned v = (Bgr[3 * i] >> 3) | ((Bgr[3 * i + 1] >> 2) << 5) | ((Bgr[3 * i + 2] >> 3) << 11);
        Row[2 * (X + i)] = static_cast<uint8_t>(v);
        Row[2 * (X + i) + 1] = static_cast<uint8_t>(v >> 8);
      }
      break;
    case pf24bit:
      std::memcpy(Row + 3 * X, Bgr, static_cast<size_t>(Count) * 3);
      break;
    default:
      for (int i = 0; i < Count; ++i) {
        uint8_t* p = Row + 4 * (X + i);
        p[0] = Bgr[3 * i];
        p[1] = Bgr[3 * i + 1];
        p[2] = Bgr[3 * i + 2];
        // The fourth byte is set to zero, so whatever the row held there is lost.
        p[3] = 0;
      }
      break;
  }
}

}  // namespace colvarin
