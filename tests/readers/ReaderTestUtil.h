// Helpers of the reader tests: building PNG files chunk by chunk, running the
// oracle tools, and reading pixels of the results.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Stream.h"
#include "support/ByteWriter.h"
#include "support/TestSupport.h"

namespace colvarin::test {


// A PNG file put together chunk by chunk; CRCs come from zlib.
class PngBuilder {
public:
  PngBuilder() : Bytes_{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A} {}
  PngBuilder& Chunk(const std::string& Type, const Bytes& Data) {
    PutBE32(Bytes_, static_cast<uint32_t>(Data.size()));
    Bytes typed(Type.begin(), Type.end());
    typed.insert(typed.end(), Data.begin(), Data.end());
    Bytes_.insert(Bytes_.end(), typed.begin(), typed.end());
    PutBE32(Bytes_, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    return *this;
  }
  PngBuilder& Header(uint32_t Width, uint32_t Height, uint8_t Depth, uint8_t ColorType, uint8_t Interlace = 0,
                     uint8_t Compression = 0) {
    Bytes d;
    PutBE32(d, Width);
    PutBE32(d, Height);
    d.insert(d.end(), {Depth, ColorType, Compression, 0, Interlace});
    return Chunk("IHDR", d);
  }
  // Compresses already filtered rows and stores them in chunks of at most Split bytes.
  PngBuilder& Data(const Bytes& FilteredRows, size_t Split = 0) {
    const Bytes z = Compress(FilteredRows);
    if (Split == 0) Split = z.size();
    for (size_t at = 0; at < z.size(); at += Split)
      Chunk("IDAT", Bytes(z.begin() + static_cast<ptrdiff_t>(at),
                          z.begin() + static_cast<ptrdiff_t>(std::min(z.size(), at + Split))));
    return *this;
  }
  PngBuilder& End() { return Chunk("IEND", {}); }
  Bytes& Get() { return Bytes_; }

  static Bytes Compress(const Bytes& Raw) {
    uLongf size = compressBound(static_cast<uLong>(Raw.size()));
    Bytes z(size);
    compress2(z.data(), &size, Raw.data(), static_cast<uLong>(Raw.size()), 9);
    z.resize(size);
    return z;
  }

private:
  Bytes Bytes_;
};

inline std::string Quote(const std::string& S) { return "'" + S + "'"; }

inline std::string OraclePath() { return std::string(COLVARIN_FIXTURES) + "/../readers/oracle.py"; }
// Pillow belongs to the system Python.
inline int RunOracle(const std::string& Args) { return Run("/usr/bin/python3 " + Quote(OraclePath()) + " " + Args); }
inline bool HavePillow() { return Run("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0; }

// The RGB bytes of a bitmap of any format, row by row.
inline Bytes RgbOf(const TBitmap& Bitmap) {
  Bytes out;
  for (int y = 0; y < Bitmap.Height(); ++y)
    for (int x = 0; x < Bitmap.Width(); ++x) {
      const TColor c = Bitmap.Pixel(x, y);
      out.insert(out.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  return out;
}

// Keeps every Step-th byte starting at Offset (RGB out of RGBA and the like).
inline Bytes Channels(const Bytes& In, size_t Step, std::initializer_list<size_t> Keep) {
  Bytes out;
  for (size_t i = 0; i + Step <= In.size(); i += Step)
    for (size_t k : Keep) out.push_back(In[i + k]);
  return out;
}

}  // namespace colvarin::test
