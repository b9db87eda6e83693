// The TIFF reader on files built tag by tag: layouts and their pixels, the directory read by
// entry type and byte order, refusals with their error, and the row conversions' formulas.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "LZWTestEncoder.h"
#include "TiffTestBuilder.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "readers/TiffGraphic.h"
#include "readers/TiffLayout.h"
#include "readers/TiffRows.h"

namespace colvarin {
namespace {

using Bytes = std::vector<uint8_t>;
using test::TiffBuilder;

TTIFFGraphic Load(const Bytes& File) {
  TSpanStream stream(File);
  TTIFFGraphic picture;
  picture.LoadFromStream(stream);
  return picture;
}

// The bytes of one picture row as the bitmap holds them.
Bytes Line(const TBitmap& Picture, int Y, size_t Count) {
  const uint8_t* row = Picture.ScanLine(Y);
  return Bytes(row, row + Count);
}

// Two rows of two RGB pixels.
const Bytes kRgb = {10, 20, 30, 40, 50, 60, /**/ 70, 80, 90, 100, 110, 120};

struct PictureCase {
  const char* Name;
  std::function<Bytes()> File;
  TPixelFormat Format;
  std::vector<Bytes> Rows;  // the leading bytes of each scan line
};
void PrintTo(const PictureCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TiffPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(TiffPictures, GiveTheseScanLines) {
  const PictureCase& c = GetParam();
  const TTIFFGraphic picture = Load(c.File());
  EXPECT_EQ(picture.PixelFormat(), c.Format);
  ASSERT_EQ(picture.Height(), static_cast<int>(c.Rows.size()));
  for (size_t y = 0; y < c.Rows.size(); ++y)
    EXPECT_EQ(Line(picture, static_cast<int>(y), c.Rows[y].size()), c.Rows[y]) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TiffPictures,
    ::testing::Values(
        PictureCase{"rgb_little_endian",
                    [] { return TiffBuilder().Picture(2, 2, 3, 8, 2).Strips({kRgb}).Build(); }, pf24bit,
                    {{30, 20, 10, 60, 50, 40}, {90, 80, 70, 120, 110, 100}}},
        // 16-bit samples in "MM": the first byte of each pair is the one kept
        PictureCase{"rgb16_big_endian",
                    [] {
                      Bytes wide;
                      for (uint8_t v : kRgb) wide.insert(wide.end(), {v, 0xEE});
                      return TiffBuilder(true).Picture(2, 2, 3, 16, 2).Strips({wide}).Build();
                    },
                    pf24bit, {{30, 20, 10, 60, 50, 40}, {90, 80, 70, 120, 110, 100}}},
        // five samples: RGB and two extra; the first extra is the alpha, the pixel steps by five
        PictureCase{"rgb_two_extra_samples",
                    [] {
                      return TiffBuilder()
                          .Picture(2, 1, 5, 8, 2)
                          .Tag(ttExtraSamples, tyShort, {2, 0})
                          .Strips({{1, 2, 3, 200, 9, 4, 5, 6, 100, 9}})
                          .Build();
                    },
                    pf32bit, {{3, 2, 1, 200, 6, 5, 4, 100}}},
        // BitsPerSample lists a fourth value for three samples, as some writers do: the three are read
        PictureCase{"bits_per_sample_one_value_too_many",
                    [] {
                      return TiffBuilder()
                          .Tag(ttImageWidth, tyLong, {2})
                          .Tag(ttImageLength, tyLong, {2})
                          .Tag(ttBitsPerSample, tyShort, {8, 8, 8, 1})
                          .Tag(ttCompression, tyShort, {1})
                          .Tag(ttPhotometric, tyShort, {2})
                          .Tag(ttSamplesPerPixel, tyShort, {3})
                          .Strips({kRgb})
                          .Build();
                    },
                    pf24bit, {{30, 20, 10, 60, 50, 40}, {90, 80, 70, 120, 110, 100}}},
        // four samples without ExtraSamples are RGBA too
        PictureCase{"rgba_without_extra_tag",
                    [] { return TiffBuilder().Picture(1, 1, 4, 8, 2).Strips({{1, 2, 3, 77}}).Build(); }, pf32bit,
                    {{3, 2, 1, 77}}},
        // grey and alpha: BitsPerSample {8, 8} fits inside the entry, read there even in "MM"
        PictureCase{"grey_alpha_big_endian_inline_list",
                    [] {
                      return TiffBuilder(true)
                          .Picture(3, 1, 2, 8, 1)
                          .Tag(ttExtraSamples, tyShort, {1})
                          .Strips({{10, 255, 20, 0, 30, 128}})
                          .Build();
                    },
                    pf8bit, {{10, 20, 30}}},
        // strips given as SHORT lists that fit in their entries, in "MM"; one row each
        PictureCase{"short_strip_lists_big_endian",
                    [] {
                      return TiffBuilder(true)
                          .Picture(2, 2, 1, 8, 1)
                          .Tag(ttRowsPerStrip, tyShort, {1})
                          .Strips({{1, 2}, {3, 4}}, tyShort)
                          .Build();
                    },
                    pf8bit, {{1, 2}, {3, 4}}},
        // several strips without RowsPerStrip: the first strip holds the whole picture
        PictureCase{"strips_without_rows_per_strip",
                    [] { return TiffBuilder().Picture(2, 2, 1, 8, 1).Strips({{1, 2, 3, 4}, {9, 9}}).Build(); },
                    pf8bit, {{1, 2}, {3, 4}}},
        // RowsPerStrip {1, 2} for three strips: the last entry serves the rest
        PictureCase{"rows_per_strip_list_shorter_than_strips",
                    [] {
                      return TiffBuilder()
                          .Picture(1, 5, 1, 8, 1)
                          .Tag(ttRowsPerStrip, tyLong, {1, 2})
                          .Strips({{1}, {2, 3}, {4, 5}})
                          .Build();
                    },
                    pf8bit, {{1}, {2}, {3}, {4}, {5}}},
        // a strip cut short by the file's end: what is there, then zeros
        PictureCase{"strip_cut_short",
                    [] { return TiffBuilder().Picture(2, 2, 1, 8, 1).Strips({{1, 2, 3}}, tyLong, false).Build(); },
                    pf8bit, {{1, 2}, {3, 0}}},
        // LZW with byte counts as a SHORT list stored after the directory
        PictureCase{"lzw_strips_short_byte_counts",
                    [] {
                      const Bytes a = test::LZWEncode(test::LZWFlavour::Tiff, {5, 6, 7});
                      const Bytes b = test::LZWEncode(test::LZWFlavour::Tiff, {8, 9, 10});
                      const Bytes c = test::LZWEncode(test::LZWFlavour::Tiff, {11, 12, 13});
                      return TiffBuilder()
                          .Picture(3, 3, 1, 8, 1, 5)
                          .Tag(ttRowsPerStrip, tyShort, {1})
                          .Strips({a, b, c}, tyShort)
                          .Build();
                    },
                    pf8bit, {{5, 6, 7}, {8, 9, 10}, {11, 12, 13}}},
        // predictor 2 on RGB: each byte adds the one three places before
        PictureCase{"rgb_predictor",
                    [] {
                      return TiffBuilder()
                          .Picture(3, 1, 3, 8, 2)
                          .Tag(ttPredictor, tyShort, {2})
                          .Strips({{10, 20, 30, 1, 2, 3, 255, 1, 0}})
                          .Build();
                    },
                    pf24bit, {{30, 20, 10, 33, 22, 11, 33, 23, 10}}},
        // predictor 2 on 16-bit grey, "II": the carry passes into the high byte
        PictureCase{"grey16_predictor_carry",
                    [] {
                      return TiffBuilder()
                          .Picture(3, 1, 1, 16, 1)
                          .Tag(ttPredictor, tyShort, {2})
                          .Strips({{0xF0, 0x01, 0x20, 0x00, 0x00, 0x02}})
                          .Build();
                    },
                    pf8bit, {{0x01, 0x02, 0x04}}},
        // tags out of order are found all the same
        PictureCase{"unsorted_tags",
                    [] {
                      return TiffBuilder()
                          .Strips({{7, 8}})
                          .Tag(ttSamplesPerPixel, tyShort, {1})
                          .Tag(ttPhotometric, tyShort, {1})
                          .Tag(ttImageLength, tyShort, {1})
                          .Tag(ttImageWidth, tyShort, {2})
                          .Tag(ttCompression, tyShort, {1})
                          .Tag(ttBitsPerSample, tyShort, {8})
                          .Build();
                    },
                    pf8bit, {{7, 8}}},
        PictureCase{"packbits",
                    [] { return TiffBuilder().Picture(4, 1, 1, 8, 1, 32773).Strips({{0xFD, 9, 0x80}}).Build(); },
                    pf8bit, {{9, 9, 9, 9}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Palettes: the colour map's high bytes, and grey levels spread to white.
TEST(TiffPalette, ColourMapHighBytesAndGreyLevels) {
  {
    // 1-bit palette: two entries, all red values first, then green, then blue
    const TTIFFGraphic picture = Load(TiffBuilder()
                                          .Picture(8, 1, 1, 1, 3)
                                          .Tag(ttColorMap, tyShort, {0x1234, 0xFF00, 0x5678, 0x0100, 0x9ABC, 0x8000})
                                          .Strips({{0x0F}})
                                          .Build());
    ASSERT_EQ(picture.PixelFormat(), pf1bit);
    EXPECT_EQ(picture.Pixel(0, 0), RGB(0x12, 0x56, 0x9A));
    EXPECT_EQ(picture.Pixel(7, 0), RGB(0xFF, 0x01, 0x80));
  }
  // 4-bit grey: black is zero gives 0 and 255 at the ends; white is zero the reverse
  for (const uint32_t photometric : {0u, 1u}) {
    const TTIFFGraphic picture = Load(TiffBuilder().Picture(2, 1, 1, 4, photometric).Strips({{0x0F}}).Build());
    ASSERT_EQ(picture.PixelFormat(), pf4bit);
    const uint8_t first = photometric == 1 ? 0 : 255;
    EXPECT_EQ(picture.Pixel(0, 0), RGB(first, first, first)) << photometric;
    EXPECT_EQ(picture.Pixel(1, 0), RGB(255 - first, 255 - first, 255 - first)) << photometric;
  }
}

struct RefusalCase {
  const char* Name;
  std::function<Bytes()> File;
  std::string ClassName;
  std::string Message;
};
void PrintTo(const RefusalCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TiffRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TiffRefusals, RaiseThisError) {
  const RefusalCase& c = GetParam();
  const Bytes file = c.File();
  try {
    Load(file);
    ADD_FAILURE() << "loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), c.ClassName);
    EXPECT_EQ(e.Message(), c.Message);
  }
}

Bytes Grey8(std::function<void(TiffBuilder&)> Change, bool BigEndian = false) {
  TiffBuilder b(BigEndian);
  b.Picture(2, 1, 1, 8, 1);
  Change(b);
  return b.Strips({{1, 2}}).Build();
}

INSTANTIATE_TEST_SUITE_P(
    Files, TiffRefusals,
    ::testing::Values(
        RefusalCase{"version_not_42",
                    [] { return TiffBuilder().Version(43).Picture(1, 1, 1, 8, 1).Strips({{0}}).Build(); },
                    "Exception", STIFFInvalid},
        // one bit a pixel keeps the row under the bitmap cap, but no bitmap has such a width
        RefusalCase{"width_past_int",
                    [] { return TiffBuilder().Picture(4294967295u, 1, 1, 1, 1).Strips({{0}}).Build(); },
                    "EOutOfMemory", "Image trop grande (4294967295 x 1)"},
        RefusalCase{"width_absent",
                    [] { return TiffBuilder().Tag(ttImageLength, tyShort, {1}).Strips({{0}}).Build(); },
                    "Exception", STIFFInvalid},
        RefusalCase{"compression_absent",
                    [] {
                      return TiffBuilder()
                          .Tag(ttImageWidth, tyShort, {1})
                          .Tag(ttImageLength, tyShort, {1})
                          .Tag(ttBitsPerSample, tyShort, {8})
                          .Strips({{0}})
                          .Build();
                    },
                    "Exception", STIFFUnknownCompression},
        RefusalCase{"compression_jpeg",
                    [] { return TiffBuilder().Picture(1, 1, 3, 8, 6, 7).Strips({{0}}).Build(); }, "Exception",
                    STIFFUnknownCompression},
        RefusalCase{"planar_rgb",
                    [] {
                      return TiffBuilder()
                          .Picture(1, 1, 3, 8, 2)
                          .Tag(ttPlanarConfiguration, tyShort, {2})
                          .Strips({{1}, {2}, {3}})
                          .Build();
                    },
                    "Exception", STIFFInvalid},
        // a colour map for more than 8 bits would not fit 256 entries
        RefusalCase{"palette_of_16_bits",
                    [] {
                      return TiffBuilder()
                          .Picture(1, 1, 1, 16, 3)
                          .Tag(ttColorMap, tyShort, std::vector<uint32_t>(3 * 65536, 0))
                          .Strips({{0, 0}})
                          .Build();
                    },
                    "Exception", STIFFInvalid},
        RefusalCase{"palette_without_colour_map",
                    [] { return TiffBuilder().Picture(1, 1, 1, 8, 3).Strips({{0}}).Build(); }, "Exception",
                    STIFFInvalid},
        RefusalCase{"samples_of_different_sizes",
                    [] {
                      return TiffBuilder()
                          .Tag(ttImageWidth, tyShort, {1})
                          .Tag(ttImageLength, tyShort, {1})
                          .Tag(ttBitsPerSample, tyShort, {5, 6, 5})
                          .Tag(ttCompression, tyShort, {1})
                          .Tag(ttPhotometric, tyShort, {2})
                          .Tag(ttSamplesPerPixel, tyShort, {3})
                          .Strips({{0, 0}})
                          .Build();
                    },
                    "Exception", STIFFInvalid},
        RefusalCase{"predictor_on_4_bits",
                    [] {
                      return TiffBuilder().Picture(2, 1, 1, 4, 1).Tag(ttPredictor, tyShort, {2}).Strips({{0}}).Build();
                    },
                    "Exception", STIFFInvalid},
        RefusalCase{"only_extra_samples",
                    [] { return Grey8([](TiffBuilder& B) { B.Tag(ttExtraSamples, tyShort, {1}); }); }, "Exception",
                    STIFFInvalid},
        RefusalCase{"two_bit_grey",
                    [] { return TiffBuilder().Picture(4, 1, 1, 2, 1).Strips({{0}}).Build(); }, "Exception",
                    STIFFInvalid},
        RefusalCase{"no_strip_offsets",
                    [] { return TiffBuilder().Picture(1, 1, 1, 8, 1).Build(); }, "Exception", STIFFInvalid},
        RefusalCase{"directory_past_the_end",
                    [] {
                      Bytes file = TiffBuilder().Picture(1, 1, 1, 8, 1).Strips({{0}}).Build();
                      file[4] = 0xF0;  // first directory at 0xF0
                      return file;
                    },
                    "EReadError", SReadError},
        RefusalCase{"strip_list_past_the_end",
                    [] {
                      return Grey8([](TiffBuilder& B) { B.RawTag(ttStripOffsets, tyLong, 1000000, 100); });
                    },
                    "EReadError", SReadError},
        // 48 MB of rows announced by a file of some hundred bytes
        RefusalCase{"rows_far_beyond_the_file",
                    [] { return TiffBuilder().Picture(4096, 4096, 3, 8, 2).Strips({Bytes(64, 1)}).Build(); },
                    "EReadError", SReadError},
        RefusalCase{"lzw_rows_far_beyond_the_file",
                    [] { return TiffBuilder().Picture(4096, 4096, 3, 8, 2, 5).Strips({Bytes(64, 1)}).Build(); },
                    "EReadError", SReadError},
        RefusalCase{"picture_beyond_the_cap",
                    [] { return TiffBuilder().Picture(1 << 20, 1 << 20, 3, 8, 2).Strips({{0}}).Build(); },
                    "EOutOfMemory", "Image trop grande (1048576 x 1048576)"},
        RefusalCase{"lzw_code_beyond_the_table",
                    [] {
                      // clear 256, 65, then 300 while the next free code is 258
                      return TiffBuilder().Picture(3, 1, 1, 8, 1, 5).Strips({{0x80, 0x10, 0x65, 0x80}}).Build();
                    },
                    "Exception", "TIF LZW: invalid opcode."}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The ink formula: 255 - (X + K - X*K/full) with the quotient rounded; 16 bits keep the high byte.
TEST(TiffRowConversions, CmykToBgr) {
  struct Case {
    Bytes Samples;
    int Bits;
    Bytes Bgr;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, 8, {255, 255, 255}},
      {{255, 0, 0, 0}, 8, {255, 255, 0}},
      // 128 + 128 - round(64.25) = 192 for cyan; 128 for the others
      {{128, 0, 0, 128}, 8, {127, 127, 63}},
      {{0, 0, 0, 255}, 8, {0, 0, 0}},
      // 16 bits, "II": C = 0x8000, K = 0x8000: 65536 - 16384 = 49152, high byte 192
      {{0x00, 0x80, 0, 0, 0, 0, 0x00, 0x80}, 16, {127, 127, 63}},
      {{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, 16, {255, 255, 0}},
  };
  for (const Case& c : cases) {
    Bytes out(3);
    TIFFRowCMYKToBGR(c.Samples, out, {1, 4, c.Bits, false});
    EXPECT_EQ(out, c.Bgr) << int(c.Samples[0]) << " " << c.Bits;
  }
}

TEST(TiffRowConversions, LabToBgr) {
  struct Case {
    Bytes Lab;
    Bytes Bgr;
  };
  const Case cases[] = {
      {{255, 0, 0}, {255, 255, 255}},  // L 100: X = Y = Z = 1
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 0, 0}, {1, 1, 1}},  // L 3.92 is on the linear part: Y = L / 903.3
      // L 50.2, a* 40, b* -30 (0xE2): a purple
      {{128, 40, 0xE2}, {102, 28, 90}},
  };
  for (const Case& c : cases) {
    Bytes out(3);
    TIFFRowLabToBGR(c.Lab, out, {1, 3, 8, false});
    EXPECT_EQ(out, c.Bgr) << int(c.Lab[0]) << " " << int(c.Lab[1]) << " " << int(c.Lab[2]);
  }
}

}  // namespace
}  // namespace colvarin
