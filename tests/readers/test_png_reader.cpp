// PNG reading: the failure messages, chunk handling, filters, interlacing, gamma,
// and hostile files.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>

#include "readers/PngObject.h"
#include "readers/PngTestFiles.h"
#include "readers/ReaderTestUtil.h"

namespace colvarin::test {
namespace {

// Builds PNG files in memory, decodes them through TPNGObject and checks the pixels, chunks or
// exception that result. Load wraps the bytes in a stream; LoadError goes through Load and turns a
// thrown Exception into text, while PixelOf copies the decoded picture into a TBitmap to read a
// colour. The byte lists passed to the builder's Data are uncompressed rows, each led by its
// filter byte. The tests share no state, since each one makes its own pictures.
void Load(TPNGObject& Picture, const Bytes& File) {
  TSpanStream stream(File);
  Picture.LoadFromStream(stream);
}

// The result is "Class: message", or "no error" without a colon when loading succeeds. Throwables
// not derived from Exception pass through and fail the calling test.
std::string LoadError(const Bytes& File) {
  TPNGObject picture;
  try {
    Load(picture, File);
  } catch (const Exception& e) {
    return e.ClassName() + ": " + e.Message();
  }
  return "no error";
}

// Converts the whole picture on each call, which suits a few probes; tests that walk many pixels
// assign to one bitmap and read from that.
TColor PixelOf(const TPNGObject& Picture, int X, int Y) {
  TBitmap bitmap;
  bitmap.Assign(&Picture);
  return bitmap.Pixel(X, Y);
}

class PngFailure : public ::testing::TestWithParam<PngFailureCase> {};

TEST_P(PngFailure, RaisesItsMessage) {
  const PngFailureCase& c = GetParam();
  const std::string error = LoadError(c.Make());
  // With "no error" there is no colon, find gives npos and substr keeps the whole text, so a load
  // that wrongly succeeds fails this comparison too.
  EXPECT_EQ(error.substr(0, error.find(':')), c.Class);
  EXPECT_NE(error.find(c.Message), std::string::npos) << error;
}

// The case names become test names, so googletest needs them unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Png, PngFailure, ::testing::ValuesIn(kPngFailures), [](const auto& i) { return i.param.Name; });

TEST(PngReader, ZlibMessageCarriesTheDescription) {
  // Picks the case by its position in the table, so adding or removing an entry before index 20
  // makes this test load another file.
  const std::string error = LoadError(kPngFailures[20].Make());
  EXPECT_EQ(error, std::string("EPNGZLIBError: ") + EPNGZLIBErrorText + "data error (-3)");
}

TEST(PngReader, EveryCutOfAFileFailsCleanly) {
  const Bytes whole = SmallRgbPng();
  // Stops one byte short of the full length, so the complete file, which would load, is not among
  // the cuts; n = 0 covers the empty stream.
  for (size_t n = 0; n < whole.size(); ++n) {
    const std::string error = LoadError(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n)));
    EXPECT_TRUE(error.starts_with("EPNGInvalidFileHeader") || error.starts_with("EPngInvalidCRC") ||
                error.starts_with("EPngUnexpectedEnd"))
        << n << " bytes: " << error;
  }
}

TEST(PngReader, LargeImageThatCannotBeHeldRaisesOutOfMemory) {
  // A long ancillary chunk makes the file big enough to pass the size check; the image still exceeds the bitmap limit.
  Bytes pad(40u << 20, 0);
  // At 8 bytes a pixel the declared size comes to about 34 GB of samples.
  const Bytes file = PngBuilder().Header(65535, 65535, 16, 6).Chunk("abcd", pad).Data({0}).End().Get();
  EXPECT_TRUE(LoadError(file).starts_with("EOutOfMemory"));
}

TEST(PngReader, KeepsAncillaryChunksAndSkipsColourChunk) {
  const Bytes file = PngBuilder().Header(4, 3, 8, 2).Chunk("cHRM", Bytes(32, 1)).Chunk("abcd", {1, 2, 3})
                         .Chunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'h', 'i'}).Data(RgbRows()).End().Get();
  TPNGObject picture;
  Load(picture, file);
  std::vector<std::string> names;
  for (int i = 0; i < picture.Chunks().Count(); ++i) names.push_back(picture.Chunks().Item(i).Name());
  // cHRM is absent although its chunk is well formed, while the unknown abcd stays in file order
  // as a plain TChunk with its three data bytes.
  EXPECT_EQ(names, (std::vector<std::string>{"IHDR", "abcd", "tEXt", "IDAT", "IEND"}));
  EXPECT_EQ(picture.Chunks().Item(1).ClassName(), "TChunk");
  EXPECT_EQ(picture.Chunks().Item(1).Data().size(), 3u);
  const auto* text = picture.Chunks().ItemFromClass<TChunktEXt>();
  EXPECT_EQ(text->Keyword(), "Title");
  EXPECT_EQ(text->Text(), "hi");
  EXPECT_EQ(PixelOf(picture, 3, 2), RGB(180, 200, 127));
}

TEST(PngReader, CompressedTextIsInflated) {
  const Bytes z = PngBuilder::Compress({'d', 'e', 'e', 'p'});
  // A zTXt chunk starts with the keyword, a zero that ends it and the compression method, 0 for
  // deflate; the compressed text follows.
  Bytes data{'K', 0, 0};
  data.insert(data.end(), z.begin(), z.end());
  TPNGObject picture;
  Load(picture, PngBuilder().Header(4, 3, 8, 2).Chunk("zTXt", data).Data(RgbRows()).End().Get());
  EXPECT_EQ(picture.Chunks().ItemFromClass<TChunkzTXt>()->Text(), "deep");
}

TEST(PngReader, CompressedTextsShareOneBudgetPerFile) {
  // Three chunks of 12 MiB of text each, a few KB compressed: together they keep only the
  // file's text budget, and the next file read starts with a full one.
  const size_t each = size_t{12} << 20;
  Bytes data{'K', 0, 0};
  const Bytes z = PngBuilder::Compress(Bytes(each, 'x'));
  data.insert(data.end(), z.begin(), z.end());
  const Bytes file =
      PngBuilder().Header(4, 3, 8, 2).Chunk("zTXt", data).Chunk("zTXt", data).Chunk("zTXt", data).Data(RgbRows()).End().Get();
  TPNGObject picture;
  for (int load = 0; load < 2; ++load) {
    Load(picture, file);
    std::vector<size_t> sizes;
    for (int i = 0; i < picture.Chunks().Count(); ++i)
      if (const auto* text = dynamic_cast<const TChunkzTXt*>(&picture.Chunks().Item(i))) sizes.push_back(text->Text().size());
    // The second text is cut to what the first left of the budget and the third is kept but empty.
    // Loading again into the same picture must also drop the earlier chunks, or six sizes would be
    // collected.
    EXPECT_EQ(sizes, (std::vector<size_t>{each, TChunkzTXt::kMaxTextBytes - each, 0}));
  }
}

TEST(PngReader, ImageDataSplitIntoTinyChunksDecodesLikeOne) {
  TPNGObject whole, split;
  Load(whole, SmallRgbPng());
  // The zlib stream runs on across IDAT boundaries, so the inflater has to keep its state from one
  // chunk to the next.
  Load(split, PngBuilder().Header(4, 3, 8, 2).Data(RgbRows(), 1).End().Get());
  TBitmap a, b;
  a.Assign(&whole);
  b.Assign(&split);
  EXPECT_EQ(RgbOf(a), RgbOf(b));
}

TEST(PngReader, ZlibStreamEndingEarlyLeavesTheRestZero) {
  Bytes rows = RgbRows();
  // A row is 13 bytes: one filter byte and four pixels of three. The shortened rows are compressed
  // afterwards, so the zlib stream itself is complete and merely yields too little.
  rows.erase(rows.end() - 13, rows.end());  // the last row missing
  TPNGObject picture;
  Load(picture, PngBuilder().Header(4, 3, 8, 2).Data(rows).End().Get());
  EXPECT_EQ(PixelOf(picture, 1, 1), RGB(60, 100, 27));
  EXPECT_EQ(PixelOf(picture, 1, 2), RGB(0, 0, 0));
}

// Filters each row of Raw (Bpp bytes per pixel, Stride bytes per row) with one filter type.
Bytes Filter(const Bytes& Raw, size_t Stride, size_t Bpp, uint8_t Type) {
  Bytes out;
  // The row above the first one counts as all zeros. Raw must hold whole rows, because the loop
  // reads Stride bytes from every start.
  Bytes prior(Stride, 0);
  for (size_t at = 0; at < Raw.size(); at += Stride) {
    const uint8_t* r = &Raw[at];
    out.push_back(Type);
    for (size_t i = 0; i < Stride; ++i) {
      // Neighbours come from the unfiltered bytes, since those are what a decoder has restored by
      // the time it reaches this byte.
      const int a = i >= Bpp ? r[i - Bpp] : 0, b = prior[i], c = i >= Bpp ? prior[i - Bpp] : 0;
      int predictor = 0;
      if (Type == 1) predictor = a;
      if (Type == 2) predictor = b;
      if (Type == 3) predictor = (a + b) / 2;
      if (Type == 4) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        // Ties go to left, then above, then upper left. With a = 6, b = 12, c = 10, p is 8 and the
        // distances are 2, 4 and 2, so the left byte 6 wins over c.
        predictor = (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
      }
      // The difference wraps modulo 256 and the decoder's addition wraps back: 10 - 250 is stored
      // as 16, and 16 + 250 gives 10 again.
      out.push_back(static_cast<uint8_t>(r[i] - predictor));
    }
    prior.assign(r, r + Stride);
  }
  return out;
}

TEST(PngReader, EveryFilterTypeDecodesTheSamePixels) {
  // 16-bit RGBA: the filters look back eight bytes.
  const int width = 5, height = 4;
  Bytes raw;
  for (int i = 0; i < width * height * 8; ++i) raw.push_back(static_cast<uint8_t>((i * 97 + i / 7 * 13) & 0xFF));
  TBitmap reference;
  for (uint8_t type = 0; type <= 4; ++type) {
    TPNGObject picture;
    Load(picture, PngBuilder().Header(width, height, 16, 6).Data(Filter(raw, width * 8, 8, type)).End().Get());
    const TChunkIHDR& h = *picture.Header();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = &raw[static_cast<size_t>((y * width + x) * 8)];
        const uint8_t* d = h.Image().ScanLine(y) + 3 * x;
        // Samples are big-endian, so the even offsets of p are the high bytes of red, green, blue
        // and alpha. The image stores blue first, hence the reversed d indexes; the alpha plane
        // has one byte a pixel and no row padding.
        ASSERT_EQ((std::array<int, 4>{d[2], d[1], d[0], h.AlphaPlane()[size_t(y * width + x)]}),
                  (std::array<int, 4>{p[0], p[2], p[4], p[6]}))
            << "filter " << int(type) << " at " << x << "," << y;
        // The low bytes sit in a plane of their own, laid out like the image rows: offset 3 * x is
        // blue, whose low byte in the file is p[5].
        ASSERT_EQ(h.LowBytePlane()[size_t(y * h.RowStride() + 3 * x)], p[5]);
      }
  }
}

TEST(PngReader, InterlacedSmallImagesMatchTheirPlainForm) {
  // 3 x 3 grey: passes 2, 3 and 5 of Adam7 have no pixels at this size.
  const Bytes plain{0, 10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90};
  // Adam7 order: (0,0) | pass 4: (2,0) | pass 5: row 2: (0,2),(2,2) | pass 6: (1,0), (1,2) | pass 7: row 1.
  const Bytes interlaced{0, 10, 0, 30, 0, 70, 90, 0, 20, 0, 80, 0, 40, 50, 60};
  TPNGObject a, b;
  Load(a, PngBuilder().Header(3, 3, 8, 0).Data(plain).End().Get());
  // Each non-empty pass row brings its own filter byte, giving 15 bytes against 12 in the plain
  // form. The empty passes bring none; expecting one there would shift all later samples.
  Load(b, PngBuilder().Header(3, 3, 8, 0, 1).Data(interlaced).End().Get());
  TBitmap x, y;
  x.Assign(&a);
  y.Assign(&b);
  EXPECT_EQ(RgbOf(x), RgbOf(y));
  EXPECT_EQ(y.Pixel(1, 2), RGB(80, 80, 80));
}

Bytes GammaChunk(uint32_t Value) {
  Bytes d;
  PutBE32(d, Value);
  return d;
}

TEST(PngReader, GammaCorrectsColourSamples) {
  Bytes row{0};
  // Blue runs backwards, so a red and blue mix-up would show in the red values compared below.
  for (int i = 0; i < 256; ++i) row.insert(row.end(), {uint8_t(i), uint8_t(i), uint8_t(255 - i)});
  // gAMA stores gamma times 100000, and the exponent is 1 / (gamma * 2.2): 45455 gives almost
  // exactly 1, leaving samples unchanged, and 200000 gives 1 / 4.4. A stored 0 has no usable
  // inverse and must leave samples as they are.
  struct { uint32_t Gamma; double Exponent; } cases[] = {{100000, 1 / 2.2}, {45455, 1.0}, {0, 1.0}, {200000, 1 / 4.4}};
  for (const auto& c : cases) {
    TPNGObject picture;
    Load(picture, PngBuilder().Header(256, 1, 8, 2).Chunk("gAMA", GammaChunk(c.Gamma)).Data(row).End().Get());
    TBitmap bitmap;
    bitmap.Assign(&picture);
    for (int i = 0; i < 256; ++i) {
      const auto expected = static_cast<int>(std::floor(255 * std::pow(i / 255.0, c.Exponent) + 0.5));
      ASSERT_EQ(GetRValue(bitmap.Pixel(i, 0)), expected) << "gamma " << c.Gamma << " sample " << i;
    }
  }
}

TEST(PngReader, GammaCorrectsTheGreyRampAndThePalette) {
  TPNGObject grey, palette;
  Load(grey, PngBuilder().Header(2, 1, 8, 0).Chunk("gAMA", GammaChunk(100000)).Data({0, 64, 255}).End().Get());
  Load(palette, PngBuilder().Header(1, 1, 8, 3).Chunk("gAMA", GammaChunk(100000)).Chunk("PLTE", {64, 128, 0})
                    .Data({0, 0}).End().Get());
  EXPECT_EQ(PixelOf(grey, 0, 0), RGB(136, 136, 136));  // 255 * (64/255)^(1/2.2)
  EXPECT_EQ(PixelOf(grey, 1, 0), RGB(255, 255, 255));
  // The palette colours are corrected, not the pixel index: 128 becomes 255 * (128/255)^(1/2.2),
  // about 186, and 0 stays 0.
  EXPECT_EQ(PixelOf(palette, 0, 0), RGB(136, 186, 0));
}

TEST(PngReader, GreyTwoBitSamplesSpanBlackToWhite) {
  // Samples 0, 1, 2, 3 (interlaced: x 0, then x 2, then x 1 and 3); the ramp holds them as entries 0, 5, 10, 15 of 16.
  for (int interlace : {0, 1}) {
    // 0x1B packs 00 01 10 11, leftmost pixel in the top bits. Interlaced, the passes hold sample
    // 0, then 2 (0x80), then 1 and 3 (0x70), each padded to a full byte.
    const Bytes rows = interlace ? Bytes{0, 0x00, 0, 0x80, 0, 0x70} : Bytes{0, 0x1B};
    TPNGObject picture;
    Load(picture, PngBuilder().Header(4, 1, 2, 0, uint8_t(interlace)).Data(rows).End().Get());
    TBitmap bitmap;
    bitmap.Assign(&picture);
    EXPECT_EQ(bitmap.PixelFormat(), pf4bit);
    const uint8_t* line = picture.Header()->Image().ScanLine(0);
    // Two pixels share a byte, the left one in the high half: entries 0 and 5 make 0x05, 10 and 15
    // make 0xAF.
    EXPECT_EQ(line[0], 0x05) << interlace;
    EXPECT_EQ(line[1], 0xAF) << interlace;
    EXPECT_EQ(RgbOf(bitmap), (Bytes{0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255}));
  }
}

TEST(PngReader, WidestImagePassesTheHeaderCheck) {
  TPNGObject picture;
  // 65535 one-bit pixels round up to 8192 bytes, and the filter byte makes 8193.
  Load(picture, PngBuilder().Header(65535, 1, 1, 0).Data(Bytes(8193, 0)).End().Get());
  EXPECT_EQ(picture.Width(), 65535);
}

TEST(PngReader, AssignCopiesAndSaveWritesTheFileBack) {
  const Bytes file = SmallRgbPng();
  TPNGObject picture, copy;
  Load(picture, file);
  copy.Assign(&picture);
  EXPECT_EQ(PixelOf(copy, 2, 1), PixelOf(picture, 2, 1));
  TMemoryStream saved;
  copy.SaveToStream(saved);
  // Saving from the copy shows that Assign carries over what the file needs beyond the pixels, as
  // the output must match byte for byte.
  EXPECT_EQ(saved.Data(), file);
}

TEST(PngReader, StreamStopsAfterTheEndChunk) {
  Bytes file = SmallRgbPng();
  file.insert(file.end(), {'t', 'a', 'i', 'l'});
  TSpanStream stream(file);
  TPNGObject picture;
  picture.LoadFromStream(stream);
  // The four trailing bytes stay unread, so a caller can go on reading whatever follows the
  // picture in the same stream.
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(file.size() - 4));
}

TEST(PngReader, HeaderlessPictureRefusesPaletteAndAssignment) {
  TPNGObject picture;
  EXPECT_TRUE(picture.Empty());
  // Without a header the size reads as 0 instead of raising, whereas the palette and the
  // conversion to a bitmap each raise their own exception class.
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_THROW(picture.GetPalette(), EPNGHeaderNotPresent);
  TBitmap bitmap;
  EXPECT_THROW(bitmap.Assign(&picture), EConvertError);
}

}  // namespace
}  // namespace colvarin::test
