// Both Targa readers on files from Pillow and ImageMagick, their row-order rules,
// colour maps, damaged and hostile files, and writing.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/Exceptions.h"
#include "readers/Targa.h"
#include "readers/TargaGraphic.h"
#include "readers/TargaImage.h"
#include "readers/ReaderTestUtil.h"

namespace colvarin::test {
namespace {

// The defaults describe an uncompressed 24-bit true-colour picture of one pixel, stored bottom-up
// and without a colour map. Tests name just the fields that differ, and designated initialisers
// must follow the declaration order.
struct TgaLayout {
  uint8_t IDLength = 0, ColorMapType = 0, ImageType = 2;
  uint16_t MapStart = 0, MapLength = 0;
  uint8_t MapEntrySize = 0;
  uint16_t Width = 1, Height = 1;
  uint8_t Depth = 24, Descriptor = 0;
};

// Writes the 18-byte header with 16-bit fields low byte first: a width of 500 (0x01F4) becomes F4
// 01. AfterHeader supplies the ID, colour map and pixels in that order, and nothing checks that
// its length suits the header, which lets tests build cut or lying files.
Bytes TgaFile(const TgaLayout& L, const Bytes& AfterHeader) {
  const uint8_t header[18] = {L.IDLength, L.ColorMapType, L.ImageType,
                              uint8_t(L.MapStart), uint8_t(L.MapStart >> 8), uint8_t(L.MapLength), uint8_t(L.MapLength >> 8),
                              L.MapEntrySize, 0, 0, 0, 0,  // origin
                              uint8_t(L.Width), uint8_t(L.Width >> 8), uint8_t(L.Height), uint8_t(L.Height >> 8), L.Depth,
                              L.Descriptor};
  Bytes f(sizeof header + AfterHeader.size());
  std::copy(std::begin(header), std::end(header), f.begin());
  std::copy(AfterHeader.begin(), AfterHeader.end(), f.begin() + sizeof header);
  return f;
}

// The stream reads from File, so the bytes have to outlive the load; the returned picture is used
// after the stream has gone.
std::unique_ptr<TTarga> LoadTarga(const Bytes& File) {
  auto t = std::make_unique<TTarga>();
  TSpanStream s(File);
  t->LoadFromStream(s);
  return t;
}

std::unique_ptr<TTargaGraphic> LoadGraphic(const Bytes& File) {
  auto g = std::make_unique<TTargaGraphic>();
  TSpanStream s(File);
  g->LoadFromStream(s);
  return g;
}

// Turns the outcome into a string so that tests can compare it with a message constant. An
// exception of another type is not caught here and fails the test by itself.
std::string GraphicError(const Bytes& File) {
  try {
    LoadGraphic(File);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no error";
}

// RGB of a 32-bit bitmap's first three bytes per pixel (the fourth is not the reader's).
Bytes Rgb32(const TBitmap& B) {
  Bytes out;
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      // Pixels lie blue, green, red in memory, so the indices run backwards to give RGB.
      const uint8_t* p = B.ScanLine(y) + 4 * x;
      out.insert(out.end(), {p[2], p[1], p[0]});
    }
  return out;
}

// Magick chooses which tool writes the file. Orientation is used just in the Pillow branch, so the
// ImageMagick cases leave it at 0.
struct ToolCase {
  const char* Name;
  const char* Mode;
  bool Magick;
  bool Rle;
  int Orientation;  // Pillow: -1 bottom-up, 1 top-down
};

// Test names show the case, not its bytes.
void PrintTo(const ToolCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TargaConformance : public ::testing::TestWithParam<ToolCase> {};

// Both branches must leave two files: the Targa itself and its reference pixels beside it under
// the added suffix .rgba. The readers are then compared with that reference, TTarga through its
// 32-bit bitmap and TTargaGraphic through RgbOf.
TEST_P(TargaConformance, BothReadersGiveTheToolsPixels) {
  const ToolCase& c = GetParam();
  COLVARIN_NEED_ORACLES(test::kPillow, "convert");
  TempDir dir;
  const std::string tga = dir.File("t.tga");
  if (c.Magick) {
    const std::string source = dir.File("s.png");
    ASSERT_EQ(RunOracle(std::string("source ") + c.Mode + " 11 6 " + Quote(source)), 0);
    // The type is forced for palette and grey sources so that ImageMagick writes the kind of Targa
    // the case is named for.
    const std::string type = std::string(c.Mode) == "P4" ? " -type Palette" : std::string(c.Mode) == "L" ? " -type Grayscale" : "";
    ASSERT_EQ(test::Run("convert " + Quote(source) + type + (c.Rle ? " -compress RLE" : " -compress None") + " TGA:" + Quote(tga)), 0);
    // ImageMagick keeps the row order as a note rather than applying it; Pillow applies it, as we do.
    ASSERT_EQ(RunOracle("decode " + Quote(tga) + " " + Quote(tga + ".rgba")), 0);
  } else {
    // One helper call writes the Targa and the reference pixels together, so no separate decode
    // step follows as it does above.
    ASSERT_EQ(RunOracle(std::string("tga ") + c.Mode + " 11 6 " + (c.Rle ? "1 " : "0 ") + std::to_string(c.Orientation) + " " + Quote(tga)), 0);
  }
  const Bytes expected = ReadBytes(tga + ".rgba");
  // 11 x 6 pixels of four bytes make 264. A helper that wrote too little is reported here rather
  // than as a pixel mismatch.
  ASSERT_EQ(expected.size(), 11u * 6 * 4);

  TTarga targa;
  targa.LoadFromFile(tga);
  ASSERT_EQ(targa.Width(), 11);
  EXPECT_EQ(Rgb32(targa.Bitmap()), Channels(expected, 4, {0, 1, 2}));
  const bool alpha = std::string(c.Mode) == "RGBA";
  EXPECT_EQ(targa.IncludeAlphaChannel(), alpha);
  if (alpha) {
    // The alpha bitmap is grey, with the same value in its three colours, so its red channel alone
    // is compared with the reference alpha.
    EXPECT_EQ(Channels(Rgb32(targa.AlphaBitmap()), 3, {0}), Channels(expected, 4, {3}));
  }

  TTargaGraphic graphic;
  graphic.LoadFromFile(tga);
  EXPECT_EQ(RgbOf(graphic), Channels(expected, 4, {0, 1, 2}));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, TargaConformance,
    ::testing::Values(ToolCase{"pillow_rgb", "RGB", false, false, -1}, ToolCase{"pillow_rgb_rle_topdown", "RGB", false, true, 1},
                      ToolCase{"pillow_rgba_rle", "RGBA", false, true, -1}, ToolCase{"pillow_rgba_topdown", "RGBA", false, false, 1},
                      ToolCase{"pillow_grey", "L", false, false, -1}, ToolCase{"pillow_grey_rle", "L", false, true, 1},
                      ToolCase{"pillow_palette", "P", false, false, -1}, ToolCase{"pillow_palette_rle", "P", false, true, -1},
                      ToolCase{"magick_rgb", "RGB", true, false, 0}, ToolCase{"magick_rgb_rle", "RGB", true, true, 0},
                      ToolCase{"magick_rgba_rle", "RGBA", true, true, 0}, ToolCase{"magick_palette", "P4", true, false, 0},
                      ToolCase{"magick_palette_rle", "P4", true, true, 0}, ToolCase{"magick_grey_rle", "L", true, true, 0}),
    [](const auto& i) { return std::string(i.param.Name); });

// The descriptor bits 0x20 and 0x10 are tried in all four combinations. TTarga goes top-down when
// either is set, TTargaGraphic just for 0x20, so 0x10 alone is the case where they disagree.
TEST(Targa, RowOrderRulesDifferBetweenTheReaders) {
  // Two rows, one pixel each: the first stored is red, the second blue.
  struct Case {
    uint8_t Descriptor;
    bool TargaTopDown, GraphicTopDown;
  } cases[] = {{0x00, false, false}, {0x20, true, true}, {0x10, true, false}, {0x30, true, true}};
  for (const Case& c : cases) {
    // Pixels are stored blue first: 0, 0, 255 is red and 255, 0, 0 is blue.
    const Bytes file = TgaFile({.Height = 2, .Descriptor = c.Descriptor}, {0, 0, 255, 255, 0, 0});
    const auto targa = LoadTarga(file);
    const auto graphic = LoadGraphic(file);
    const Bytes redFirst{255, 0, 0, 0, 0, 255}, blueFirst{0, 0, 255, 255, 0, 0};
    EXPECT_EQ(Rgb32(targa->Bitmap()), c.TargaTopDown ? redFirst : blueFirst) << int(c.Descriptor);
    EXPECT_EQ(graphic->Pixel(0, 0), c.GraphicTopDown ? RGB(255, 0, 0) : RGB(0, 0, 255)) << int(c.Descriptor);
  }
}

TEST(Targa, FiveBitComponentsAreScaledByEight) {
  // The bytes FF 7F make the word 0x7FFF, in which each five-bit component is 31. Scaling by eight
  // gives 31 * 8 = 248, so full intensity does not reach 255.
  const auto truecolour = LoadTarga(TgaFile({.Depth = 16}, {0xFF, 0x7F}));
  EXPECT_EQ(Rgb32(truecolour->Bitmap()), (Bytes{248, 248, 248}));
  EXPECT_EQ(truecolour->ColorDepth(), cd16bit);
  // 0x7C00 is pure red in the 5-5-5 layout.
  const auto red = LoadTarga(TgaFile({.Depth = 15}, {0x00, 0x7C}));
  EXPECT_EQ(Rgb32(red->Bitmap()), (Bytes{248, 0, 0}));
  // The map holds 0x0000 and then 0x7FFF, and the pixels are the indices 1 and 0, so the bright
  // entry comes out first.
  const Bytes mapped = TgaFile({.ColorMapType = 1, .ImageType = 1, .MapLength = 2, .MapEntrySize = 16, .Width = 2, .Depth = 8},
                               {0x00, 0x00, 0xFF, 0x7F, 1, 0});
  EXPECT_EQ(Rgb32(LoadTarga(mapped)->Bitmap()), (Bytes{248, 248, 248, 0, 0, 0}));
  EXPECT_EQ(LoadGraphic(mapped)->Pixel(0, 0), RGB(248, 248, 248));
}

// With a map start of 16, pixel index 0 still finds the first stored entry. Its bytes 30, 20, 10
// are blue, green, red and read as RGB 10, 20, 30.
TEST(Targa, ColourMapIsStoredFromIndexZeroWhateverItsStart) {
  const Bytes file = TgaFile({.ColorMapType = 1, .ImageType = 1, .MapStart = 16, .MapLength = 2, .MapEntrySize = 24, .Depth = 8},
                             {30, 20, 10, 60, 50, 40, 0});
  EXPECT_EQ(Rgb32(LoadTarga(file)->Bitmap()), (Bytes{10, 20, 30}));
  EXPECT_EQ(LoadGraphic(file)->Pixel(0, 0), RGB(10, 20, 30));
}

TEST(Targa, LongColourMapIsSkippedPastItsKeptEntries) {
  Bytes map(1200 * 3, 0);
  // Entries take three bytes with blue first, so entry 999 begins at byte 2997.
  map[999 * 3] = 7;  // blue of entry 999, the last one kept by TTarga
  Bytes body = map;
  body.push_back(0);  // pixel: index 0
  const Bytes file = TgaFile({.ColorMapType = 1, .ImageType = 1, .MapLength = 1200, .MapEntrySize = 24, .Depth = 8}, body);
  const auto targa = LoadTarga(file);
  EXPECT_EQ(targa->ColorTable(999).Blue, 7);
  EXPECT_EQ(Rgb32(targa->Bitmap()), (Bytes{0, 0, 0}));
  // TTargaGraphic keeps a palette of 256 entries, however many the file's map declares.
  EXPECT_EQ(LoadGraphic(file)->GetPalette()->Count(), 256);
}

TEST(Targa, GreyFileWithAColourMapStillFindsItsPixels) {
  // The map comes before the rows; the grey ramp is used, but the rows start after the map.
  for (const uint8_t type : {uint8_t{3}, uint8_t{11}}) {
    // The same two grey pixels in both forms: plain for type 3, and for type 11 behind the packet
    // byte 0x01, which announces two literal pixels.
    const Bytes pixels = type == 3 ? Bytes{40, 200} : Bytes{0x01, 40, 200};
    // Six bytes for the map's two 24-bit entries. Their values differ from the pixels, so a reader
    // that took its rows from here would fail.
    Bytes body{1, 2, 3, 4, 5, 6};
    body.insert(body.end(), pixels.begin(), pixels.end());
    const Bytes file = TgaFile({.ColorMapType = 1, .ImageType = type, .MapLength = 2, .MapEntrySize = 24, .Width = 2,
                                .Depth = 8, .Descriptor = 0x20},
                               body);
    const auto g = LoadGraphic(file);
    EXPECT_EQ(g->Pixel(0, 0), RGB(40, 40, 40)) << int(type);
    EXPECT_EQ(g->Pixel(1, 0), RGB(200, 200, 200)) << int(type);
    EXPECT_EQ(Rgb32(LoadTarga(file)->Bitmap()), (Bytes{40, 40, 40, 200, 200, 200})) << int(type);
  }
}

TEST(Targa, AlphaChannelBecomesAGreyPicture) {
  // The fourth byte of each pixel is its alpha, here 0 and 200. It appears as grey in AlphaBitmap
  // and leaves the colours in Bitmap alone.
  const auto t = LoadTarga(TgaFile({.Width = 2, .Depth = 32}, {1, 2, 3, 0, 4, 5, 6, 200}));
  EXPECT_TRUE(t->IncludeAlphaChannel());
  EXPECT_EQ(t->ColorDepth(), cd32bit);
  EXPECT_EQ(Rgb32(t->AlphaBitmap()), (Bytes{0, 0, 0, 200, 200, 200}));
  EXPECT_EQ(Rgb32(t->Bitmap()), (Bytes{3, 2, 1, 6, 5, 4}));
}

TEST(Targa, GreyTypesSetEightBitsWhateverTheirDepth) {
  // The depth and alpha flag choose the writer's form; grey files set them even when no pixel is decoded.
  for (const uint8_t type : {uint8_t{3}, uint8_t{11}})
    for (const uint8_t depth : {uint8_t{0}, uint8_t{4}, uint8_t{8}}) {
      // One object loads two files in turn. The 32-bit picture leaves the alpha flag set, so
      // finding it clear afterwards proves that the grey load reset it rather than relying on a
      // fresh object's state.
      TTarga t;
      const Bytes truecolour = TgaFile({.Depth = 32}, {1, 2, 3, 4});
      TSpanStream first(truecolour);
      t.LoadFromStream(first);
      ASSERT_TRUE(t.IncludeAlphaChannel());
      const Bytes grey = TgaFile({.ImageType = type, .Depth = depth}, {9});
      TSpanStream second(grey);
      t.LoadFromStream(second);
      EXPECT_EQ(t.ColorDepth(), cd8bit) << int(type) << " " << int(depth);
      EXPECT_FALSE(t.IncludeAlphaChannel()) << int(type) << " " << int(depth);
    }
}

TEST(Targa, RunCrossingTheRowEndIsCut) {
  // Grey, 2 x 2, run-length: a run of three 9s, then two literals.
  const Bytes file = TgaFile({.ImageType = 11, .Width = 2, .Height = 2, .Depth = 8, .Descriptor = 0x20}, {0x82, 9, 0x01, 4, 5});
  EXPECT_EQ(Rgb32(LoadTarga(file)->Bitmap()), (Bytes{9, 9, 9, 9, 9, 9, 4, 4, 4, 5, 5, 5}));
  const auto g = LoadGraphic(file);
  EXPECT_EQ(g->Pixel(1, 0), RGB(9, 9, 9));
  EXPECT_EQ(g->Pixel(0, 1), RGB(4, 4, 4));
}

TEST(Targa, NoImageDataGivesABlankPictureOfTheHeaderSize) {
  // Far more pixels than the 18 bytes could code: none are coded, so none are missing.
  const Bytes file = TgaFile({.ImageType = 0, .Width = 500, .Height = 300}, {});
  const auto t = LoadTarga(file);
  EXPECT_EQ(t->TargaType(), ttNoImageData);
  EXPECT_EQ(t->Bitmap().Width(), 500);
  const auto graphic = LoadGraphic(file);
  EXPECT_EQ(graphic->Width(), 500);
  EXPECT_EQ(graphic->Height(), 300);
  // Still not a way for a few bytes to ask for gigabytes.
  EXPECT_EQ(GraphicError(TgaFile({.ImageType = 0, .Width = 16000, .Height = 16000, .Depth = 32}, {})), STargaInvalidImage);
}

TEST(Targa, ShortFilesArePartialForTheBatchReaderAndAnErrorForTheOther) {
  // 1 x 3, bottom-up; the file ends inside the second stored row.
  const Bytes file = TgaFile({.Height = 3}, {10, 20, 30, 40});
  const auto t = LoadTarga(file);
  EXPECT_EQ(Rgb32(t->Bitmap()).size(), 9u);
  EXPECT_EQ(t->Bitmap().ScanLine(2)[2], 30);
  EXPECT_NE(t->Bitmap().ScanLine(0)[0], 10);
  EXPECT_EQ(GraphicError(file), STargaInvalidImage);
}

// TTarga reports bad input by what it leaves in its bitmap, not by throwing. The inputs cover an
// empty file, a cut header, huge sizes with hardly any data, unusual depths and a colour map that
// is missing altogether.
TEST(Targa, HostileFilesNeverRaiseFromTheBatchReader) {
  const Bytes inputs[] = {
      {},
      {1, 2, 3},
      TgaFile({.Width = 65535, .Height = 65535, .Depth = 32}, {1, 2, 3}),
      TgaFile({.ImageType = 10, .Width = 65535, .Height = 65535, .Depth = 32}, {0xFF, 1, 2, 3, 4}),
      TgaFile({.ImageType = 9, .Width = 300, .Height = 300, .Depth = 8}, Bytes(40, 0x7F)),
      TgaFile({.ImageType = 3, .Width = 4, .Height = 4, .Depth = 4}, Bytes(40, 0x7F)),
      TgaFile({.ImageType = 2, .Width = 4, .Height = 4, .Depth = 64}, Bytes(40, 0x7F)),
      TgaFile({.IDLength = 255, .ColorMapType = 1, .MapLength = 65535, .MapEntrySize = 32}, {}),
  };
  for (const Bytes& in : inputs) {
    std::unique_ptr<TTarga> t;
    // The assignment sits inside the macro so that the loaded picture stays available for the size
    // check below.
    ASSERT_NO_THROW(t = LoadTarga(in));
    // The bound is the 300 x 300 run-length input, the largest size here that may be accepted. A
    // 65535 x 65535 header must not lead to a bitmap of that size, and widening to 64 bits keeps
    // the product from overflowing.
    EXPECT_LE(int64_t{t->Bitmap().Width()} * t->Bitmap().Height(), 300 * 300);
  }
  // The two oversized files that TTarga takes without an exception are refused by TTargaGraphic.
  EXPECT_EQ(GraphicError(inputs[2]), STargaInvalidImage);
  EXPECT_EQ(GraphicError(inputs[3]), STargaInvalidImage);
  // A grey file of no columns whose colour map runs past the end: nothing to read, not an empty picture.
  EXPECT_EQ(GraphicError(TgaFile({.ColorMapType = 1, .ImageType = 3, .MapLength = 200, .MapEntrySize = 24, .Width = 0,
                                  .Depth = 8},
                                 {1, 2, 3})),
            STargaInvalidImage);
}

// The file is loaded through the picture that the view owns, not through the view. The view must
// still notice: one change event for one load, and with automatic sizing on, its width goes from
// 50 to the picture's 3.
TEST(Targa, ViewFollowsItsPicture) {
  TTargaImage view;
  EXPECT_EQ(view.Width(), 50);
  int changes = 0;
  view.OnChange = [&](TObject*) { ++changes; };
  view.SetAutoSize(true);
  // 3 x 2 pixels of four bytes need exactly these 24 bytes.
  const Bytes file = TgaFile({.Width = 3, .Height = 2, .Depth = 32}, Bytes(24, 9));
  TSpanStream s(file);
  view.Targa().LoadFromStream(s);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(view.Width(), 3);
  EXPECT_EQ(view.TargaType(), ttTrueColorImage);
  EXPECT_TRUE(view.IncludeAlphaChannel());
  // Choosing eight bits through the view also drops the alpha flag and switches the type to
  // colour-mapped, and the setting reaches the picture underneath.
  view.SetColorDepth(cd8bit);
  EXPECT_FALSE(view.IncludeAlphaChannel());
  EXPECT_EQ(view.TargaType(), ttColorMapedImage);
  EXPECT_EQ(view.Targa().ColorDepth(), cd8bit);
}

TEST(Targa, WrittenFilesReadBack) {
  TTarga source;
  // The first two pixels are equal, alpha included, and the later ones differ, so the run-length
  // case has both a repeat and single pixels to write.
  const Bytes file =
      TgaFile({.Width = 3, .Height = 2, .Depth = 32}, {10, 20, 30, 40, 10, 20, 30, 40, 0, 0, 248, 9, 8, 16, 24, 1, 255, 0, 0, 2, 0, 0, 0, 3});
  TSpanStream in(file);
  source.LoadFromStream(in);
  struct Case {
    TTargaType Type;
    TTargaColorDepthType Depth;
  } cases[] = {{ttTrueColorImage, cd24bit}, {ttRLETrueColorImage, cd24bit}, {ttTrueColorImage, cd16bit}, {ttTrueColorImage, cd32bit}};
  for (const Case& c : cases) {
    // The same source is reused with new settings for each case. The expected pixels are therefore
    // taken from it after saving, not from the original bytes.
    source.SetTargaType(c.Type);
    source.SetColorDepth(c.Depth);
    TMemoryStream out;
    source.SaveToStream(out);
    const auto back = LoadTarga(out.Data());
    Bytes expected = Rgb32(source.Bitmap());
    // Sixteen-bit files keep five bits a component, so the low three are lost: 20 is stored as 2
    // and reads back as 16, which is 20 & 0xF8.
    if (c.Depth == cd16bit)
      for (uint8_t& v : expected) v = static_cast<uint8_t>(v & 0xF8);
    EXPECT_EQ(Rgb32(back->Bitmap()), expected) << int(c.Type) << " " << int(c.Depth);
    if (c.Depth == cd32bit) {
      EXPECT_EQ(Rgb32(back->AlphaBitmap()), Rgb32(source.AlphaBitmap()));
    }
  }
}

TEST(Targa, GraphicWritesRunLengthFilesThatReadBack) {
  for (const TPixelFormat format : {pf8bit, pf24bit, pf1bit}) {
    TTargaGraphic g;
    g.SetPixelFormat(format);
    g.SetSize(9, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 9; ++x) g.SetPixel(x, y, x < 5 ? clRed : (x + y) % 2 ? clBlack : clWhite);
    g.SetImageID("id");
    // Saying yes just to the expected question means that a different prompt would count as a
    // refusal and leave nothing to read back.
    g.ConfirmConversion = [](const std::string& q) { return q == STargaConvertQuestion; };
    TMemoryStream out;
    g.SaveToStream(out);
    const auto back = LoadGraphic(out.Data());
    EXPECT_EQ(back->ImageID(), "id");
    // The reference is what g itself holds, not the colours requested above, so a format that
    // cannot show red exactly can still pass.
    EXPECT_EQ(RgbOf(*back), RgbOf(g)) << int(format);
  }
  // No ConfirmConversion handler is set here. The save then ends without an exception and without
  // a single byte written, so the caller gets no half-written header.
  TTargaGraphic refused;  // 1 bit, and nobody agrees to the conversion
  refused.SetPixelFormat(pf1bit);
  refused.SetSize(2, 2);
  TMemoryStream out;
  refused.SaveToStream(out);
  EXPECT_EQ(out.Size(), 0);
}

}  // namespace
}  // namespace colvarin::test
