// PNG files for the reader tests: a small RGB picture and damaged files, each with
// the error it must raise.
#pragma once

#include <functional>
#include <ostream>

#include "readers/PngErrors.h"
#include "readers/ReaderTestUtil.h"

namespace colvarin::test {

// Raw rows of a 4 x 3 RGB image with filter type 0.
inline Bytes RgbRows(int Width = 4, int Height = 3) {
  // Each row is one filter byte followed by three bytes per pixel: 1 + 4 x 3 = 13 bytes at the
  // default width, 39 for the three rows.
  Bytes raw;
  for (int y = 0; y < Height; ++y) {
    raw.push_back(0);
    // The casts are required, because a braced list of non-constant ints would be a narrowing
    // error. At the default size nothing wraps: red reaches 180, green 200 and blue 3 x 2 x 20 + 7
    // = 127. Larger sizes wrap modulo 256.
    for (int x = 0; x < Width; ++x) raw.insert(raw.end(), {uint8_t(x * 60), uint8_t(y * 100), uint8_t(x * y * 20 + 7)});
  }
  return raw;
}

// Bit depth 8 with colour type 2 is plain RGB, and 4 x 3 matches the default size of RgbRows; the
// three have to change together.
inline Bytes SmallRgbPng() { return PngBuilder().Header(4, 3, 8, 2).Data(RgbRows()).End().Get(); }

// One damaged file with the exact class name and message its loading must raise. Name also serves
// as the printed form of the case.
struct PngFailureCase {
  const char* Name;
  // A function, so that the file is built when a test asks for it and not while the table is
  // initialised.
  std::function<Bytes()> Make;
  const char* Class;
  const char* Message;
};

// Test names show the case, not its bytes.
inline void PrintTo(const PngFailureCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Apart from the empty file, each entry breaks one rule in a file whose CRCs are otherwise right,
// as the builder computes them. BadCrc flips a bit at offset 29: 8 signature bytes, 8 for length
// and type, 13 of header data, then the CRC. Header takes interlace before compression, so
// Compression1 passes 0, 1. 65536 is refused for its size alone, while 65535 x 65535 passes that
// limit and must fail because its 8 bytes per pixel, some 34 GB, cannot come from so little data.
inline const PngFailureCase kPngFailures[] = {
    {"BadSignature", [] { Bytes b = SmallRgbPng(); b[1] = 'p'; return b; }, "EPNGInvalidFileHeader", EPNGInvalidFileHeaderText},
    {"Empty", [] { return Bytes{}; }, "EPNGInvalidFileHeader", EPNGInvalidFileHeaderText},
    {"IHDRNotFirst", [] { return PngBuilder().Chunk("tEXt", {'a', 0, 'b'}).Header(4, 3, 8, 2).Data(RgbRows()).End().Get(); },
     "EPNGIHDRNotFirst", EPNGIHDRNotFirstText},
    {"NoImageData", [] { return PngBuilder().Header(4, 3, 8, 2).End().Get(); }, "EPNGNoImageData", EPNGNoImageDataText},
    {"UnknownCritical", [] { return PngBuilder().Header(4, 3, 8, 2).Chunk("ABCD", {1}).Data(RgbRows()).End().Get(); },
     "EPNGUnknownCriticalChunk", EPNGUnknownCriticalChunkText},
    {"BadCrc", [] { Bytes b = SmallRgbPng(); b[8 + 8 + 13] ^= 1; return b; }, "EPngInvalidCRC", EPngInvalidCRCText},
    {"ShortHeader", [] { return PngBuilder().Chunk("IHDR", Bytes(12, 1)).Data(RgbRows()).End().Get(); },
     "EPngInvalidIHDR", EPngInvalidIHDRText},
    {"Width65536", [] { return PngBuilder().Header(65536, 1, 8, 0).Data({0, 0}).End().Get(); }, "EPNGSizeExceeds",
     EPNGSizeExceedsText},
    {"Height65536", [] { return PngBuilder().Header(1, 65536, 8, 0).Data({0, 0}).End().Get(); }, "EPNGSizeExceeds",
     EPNGSizeExceedsText},
    {"Compression1", [] { return PngBuilder().Header(4, 3, 8, 2, 0, 1).Data(RgbRows()).End().Get(); },
     "EPNGUnknownCompression", EPNGUnknownCompressionText},
    {"Interlace2", [] { return PngBuilder().Header(4, 3, 8, 2, 2).Data(RgbRows()).End().Get(); },
     "EPNGUnknownInterlace", EPNGUnknownInterlaceText},
    {"Rgb4Bit", [] { return PngBuilder().Header(4, 3, 4, 2).Data(RgbRows()).End().Get(); }, "EPngInvalidIHDR",
     EPngInvalidIHDRText},
    {"Palette16Bit", [] { return PngBuilder().Header(4, 3, 16, 3).Data(RgbRows()).End().Get(); }, "EPngInvalidIHDR",
     EPngInvalidIHDRText},
    {"ColorType5", [] { return PngBuilder().Header(4, 3, 8, 5).Data(RgbRows()).End().Get(); }, "EPngInvalidIHDR",
     EPngInvalidIHDRText},
    {"ZeroWidth", [] { return PngBuilder().Header(0, 3, 8, 2).Data({0, 0, 0}).End().Get(); }, "EPngInvalidIHDR",
     EPngInvalidIHDRText},
    {"PaletteNotTriples", [] { return PngBuilder().Header(1, 1, 8, 3).Chunk("PLTE", Bytes(7)).Data({0, 0}).End().Get(); },
     "EPNGInvalidPalette", EPNGInvalidPaletteText},
    {"Palette257", [] { return PngBuilder().Header(1, 1, 8, 3).Chunk("PLTE", Bytes(257 * 3)).Data({0, 0}).End().Get(); },
     "EPNGInvalidPalette", EPNGInvalidPaletteText},
    {"Transparency257",
     [] { return PngBuilder().Header(1, 1, 8, 3).Chunk("PLTE", Bytes(3)).Chunk("tRNS", Bytes(257)).Data({0, 0}).End().Get(); },
     "EPNGInvalidPalette", EPNGInvalidPaletteText},
    {"PaletteMissing", [] { return PngBuilder().Header(1, 1, 8, 3).Data({0, 0}).End().Get(); }, "EPNGInvalidPalette",
     EPNGInvalidPaletteText},
    {"ChunkBetweenIdat",
     [] {
       // Splits one valid compressed stream after 5 bytes. Joined together the two parts would
       // inflate correctly, so only the tEXt chunk between them, which breaks the rule that IDAT
       // chunks are consecutive, can cause the error.
       const Bytes z = PngBuilder::Compress(RgbRows());
       return PngBuilder().Header(4, 3, 8, 2).Chunk("IDAT", Bytes(z.begin(), z.begin() + 5)).Chunk("tEXt", {'k', 0})
           .Chunk("IDAT", Bytes(z.begin() + 5, z.end())).End().Get();
     },
     "EPNGMissingMultipleIDAT", EPNGMissingMultipleIDATText},
    {"BadDeflate", [] { return PngBuilder().Header(4, 3, 8, 2).Chunk("IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}).End().Get(); },
     "EPNGZLIBError", "data error (-3)"},
    // Declares far more pixels than its few bytes could inflate to: refused before allocating.
    {"HugeDeclaredSize", [] { return PngBuilder().Header(65535, 65535, 16, 6).Data({0}).End().Get(); },
     "EPngUnexpectedEnd", EPngUnexpectedEndText},
};

}  // namespace colvarin::test
