// PCX reading and writing: files from Pillow and ImageMagick, the run-length rules,
// line padding, the palette block, header errors, hostile files and the clipboard.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/Clipboard.h"
#include "platform/Picture.h"
#include "readers/PcxImage.h"
#include "readers/PngObject.h"
#include "readers/ReaderTestUtil.h"

namespace colvarin::test {
namespace {

// Tests TPCXImage in both directions, reading PCX data and writing it. PcxFile builds a file in
// memory from a PcxLayout, LoadPcx feeds it through a stream, and RowIndexes or CropRgb take out
// what the tests compare: stored bytes where the run-length rules matter, colours where the
// palette or planes do. The conformance cases compare with the .rgb file that a tool leaves beside
// the picture. Later tests pin error texts, save and reload each pixel format, and hand the
// picture to bitmaps, a picture container and a clipboard backend swapped in for one test.
struct PcxLayout {
  int Width = 1, Height = 1;
  uint8_t Bits = 8, Planes = 1;
  int BytesPerLine = -1;  // -1: the row length
  uint8_t Encoding = 1;
  uint8_t Manufacturer = 10;
  uint16_t XMin = 0, YMin = 0;
};

// A PCX file: 128-byte header, Data, then the palette block when given.
Bytes PcxFile(const PcxLayout& L, const Bytes& Data, const Bytes& PaletteBlock = {}) {
  Bytes f(128, 0);
  const auto word = [&](size_t at, int v) {
    // Words are stored low byte first, and bits above 16 are dropped, so a value must fit a word:
    // 4096 becomes 0x00, 0x10.
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  f[0] = L.Manufacturer;
  f[1] = 5;
  f[2] = L.Encoding;
  f[3] = L.Bits;
  word(4, L.XMin);
  word(6, L.YMin);
  // The edges are inclusive: XMin 10 and Width 640 give 649. An empty picture needs XMin 1,
  // because Width 0 then gives an XMax of 0, while XMin 0 would wrap to 65535.
  word(8, L.XMin + L.Width - 1);
  word(10, L.YMin + L.Height - 1);
  f[65] = L.Planes;
  // Bytes in one plane's row: 21 one-bit pixels need (21 + 7) / 8 = 3. Other depths count one byte
  // per pixel.
  const int rowLength = L.Bits == 1 ? (L.Width + 7) / 8 : L.Width;
  // A given length is written even when it is shorter than the row, which ShortLineLengthIgnored
  // depends on.
  word(66, L.BytesPerLine < 0 ? rowLength : L.BytesPerLine);
  f.insert(f.end(), Data.begin(), Data.end());
  f.insert(f.end(), PaletteBlock.begin(), PaletteBlock.end());
  return f;
}

// 769 bytes: the marker and 256 colours (i, 255 - i, i / 2). They are not greys: the channels
// differ so that swapped channels or a wrong index show up. Index 100 is (100, 155, 50).
Bytes GreyBlock(uint8_t Marker = 12) {
  Bytes b{Marker};
  for (int i = 0; i < 256; ++i) b.insert(b.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  return b;
}

// Errors from the reader pass through to the caller, which the header and hostile-file tests rely
// on.
std::unique_ptr<TPCXImage> LoadPcx(const Bytes& File) {
  auto pcx = std::make_unique<TPCXImage>();
  TSpanStream stream(File);
  pcx->LoadFromStream(stream);
  return pcx;
}

// Gives the stored bytes without going through the palette. Count is in bytes, so on a one-bit
// bitmap each byte stands for eight pixels, and it must not exceed the scan line.
Bytes RowIndexes(const TPCXImage& Pcx, int Y, int Count) {
  const uint8_t* p = Pcx.Bitmap().ScanLine(Y);
  return Bytes(p, p + Count);
}

// The first Width columns of each row.
Bytes CropRgb(const TBitmap& Bitmap, int Width) {
  // One-bit bitmaps are wider than the picture: 21 pixels are held in 24 columns. The three extra
  // ones have to go before a comparison with a tool's output.
  Bytes out;
  for (int y = 0; y < Bitmap.Height(); ++y)
    for (int x = 0; x < Width; ++x) {
      const TColor c = Bitmap.Pixel(x, y);
      out.insert(out.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  return out;
}

// Mode is passed to the oracle script as it stands; in the ImageMagick branch, "P4" also selects a
// palette file instead of true colour.
struct ToolCase {
  const char* Name;
  const char* Mode;
  int Width;
  bool Magick;  // written by ImageMagick (decoded by it), else by Pillow
};

// Test names show the case, not its bytes.
void PrintTo(const ToolCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PcxConformance : public ::testing::TestWithParam<ToolCase> {};

TEST_P(PcxConformance, PixelsEqualTheToolsDecode) {
  const ToolCase& c = GetParam();
  COLVARIN_NEED_ORACLES(test::kPillow, "convert");
  TempDir dir;
  const std::string pcx = dir.File("t.pcx");
  // Must match the literal 7 in the commands below.
  const int height = 7;
  // Both branches have to leave t.pcx and its decoded pixels in t.pcx.rgb, which the last check
  // reads. ImageMagick needs a source PNG first and a second convert call to decode its own file.
  if (c.Magick) {
    const std::string source = dir.File("s.png");
    ASSERT_EQ(RunOracle(std::string("source ") + c.Mode + " " + std::to_string(c.Width) + " 7 " + Quote(source)), 0);
    // The type is forced because ImageMagick otherwise picks one from the image's content, and the
    // case might then not get the layout it is named after.
    ASSERT_EQ(test::Run("convert " + Quote(source) + (std::string(c.Mode) == "P4" ? " -type Palette" : " -type TrueColor") +
                  " PCX:" + Quote(pcx)),
              0);
    ASSERT_EQ(test::Run("convert " + Quote(pcx) + " -depth 8 rgb:" + Quote(pcx + ".rgb")), 0);
  } else {
    ASSERT_EQ(RunOracle(std::string("pcx ") + c.Mode + " " + std::to_string(c.Width) + " 7 " + Quote(pcx)), 0);
  }
  TPCXImage image;
  image.LoadFromFile(pcx);
  EXPECT_EQ(image.Width(), c.Width);
  EXPECT_EQ(image.Height(), height);
  EXPECT_EQ(CropRgb(image.Bitmap(), c.Width), ReadBytes(pcx + ".rgb"));
}

INSTANTIATE_TEST_SUITE_P(Tools, PcxConformance,
                         ::testing::Values(ToolCase{"pillow_1bit_odd", "1", 21, false}, ToolCase{"pillow_1bit_16", "1", 16, false},
                                           ToolCase{"pillow_grey_odd", "L", 13, false}, ToolCase{"pillow_grey_even", "L", 14, false},
                                           ToolCase{"pillow_palette_odd", "P", 13, false}, ToolCase{"pillow_rgb_odd", "RGB", 13, false},
                                           ToolCase{"pillow_rgb_even", "RGB", 12, false}, ToolCase{"magick_rgb_odd", "RGB", 13, true},
                                           ToolCase{"magick_palette_odd", "P4", 13, true}),
                         [](const auto& i) { return std::string(i.param.Name); });

// Rows holds the expected indexes. Its count must equal the layout's height, and the length of
// each row sets how many bytes are compared.
struct RunCase {
  const char* Name;
  PcxLayout Layout;
  Bytes Data;
  std::vector<Bytes> Rows;
};

// Test names show the case, not its bytes.
void PrintTo(const RunCase& Case, std::ostream* Out) { *Out << Case.Name; }

// A byte from 0xC1 up is a run: its low six bits count the copies of the next byte, so 0xFF means
// 63. In RunCutAtRowEnd, 0xC3 0x09 offers three copies to a row of two; the third is dropped and
// the next row starts at 0x04. In PaddingInsideARun, 0xC4 8 fills three pixels and the padding
// byte. Pixels the data does not reach stay 0.
const RunCase kRuns[] = {
    {"C0IsALiteral", {.Width = 2}, {0xC0, 0x07}, {{0xC0, 0x07}}},
    {"C1IsOneCopy", {.Width = 2}, {0xC1, 0x05, 0x09}, {{0x05, 0x09}}},
    {"FFIs63Copies", {.Width = 63}, {0xFF, 0x07}, {Bytes(63, 7)}},
    {"RunCutAtRowEnd", {.Width = 2, .Height = 2}, {0xC3, 0x09, 0x04, 0x05}, {{9, 9}, {4, 5}}},
    {"OddWidthPadding", {.Width = 3, .Height = 2, .BytesPerLine = 4}, {1, 2, 3, 0, 4, 5, 6, 0}, {{1, 2, 3}, {4, 5, 6}}},
    {"PaddingInsideARun", {.Width = 3, .Height = 2, .BytesPerLine = 4}, {0xC4, 8, 0xC3, 1, 0}, {{8, 8, 8}, {1, 1, 1}}},
    {"ShortLineLengthIgnored", {.Width = 3, .Height = 2, .BytesPerLine = 1}, {1, 2, 3, 4, 5, 6}, {{1, 2, 3}, {4, 5, 6}}},
    {"UncodedFileDecodedAsRuns", {.Width = 2, .Encoding = 0}, {0xC2, 0x07}, {{7, 7}}},
    {"DataEndsEarly", {.Width = 3, .Height = 2}, {1, 2, 3, 4}, {{1, 2, 3}, {4, 0, 0}}},
    {"DataEndsInsideARun", {.Width = 2, .Height = 1}, {0xC2}, {{0, 0}}},
};

class PcxRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(PcxRuns, DecodeRows) {
  const RunCase& c = GetParam();
  // The palette block follows the data directly, so DataEndsEarly also shows that its marker 12 is
  // not read as a pixel: the second row stays 4, 0, 0.
  const auto pcx = LoadPcx(PcxFile(c.Layout, c.Data, GreyBlock()));
  // Checked first, so that the loop asks only for rows that exist.
  ASSERT_EQ(pcx->Bitmap().Height(), static_cast<int>(c.Rows.size()));
  for (size_t y = 0; y < c.Rows.size(); ++y)
    EXPECT_EQ(RowIndexes(*pcx, static_cast<int>(y), static_cast<int>(c.Rows[y].size())), c.Rows[y]) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(Pcx, PcxRuns, ::testing::ValuesIn(kRuns), [](const auto& i) { return std::string(i.param.Name); });

TEST(Pcx, TrueColourPlanesFollowEachOtherRedGreenBlue) {
  // 3 x 1 with line padding to 4: red plane, green plane, blue plane.
  const auto pcx = LoadPcx(PcxFile({.Width = 3, .Planes = 3, .BytesPerLine = 4}, {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0}));
  EXPECT_EQ(pcx->PixelFormat(), pf24bit);
  EXPECT_EQ(pcx->Bitmap().Pixel(0, 0), RGB(10, 40, 70));
  EXPECT_EQ(pcx->Bitmap().Pixel(2, 0), RGB(30, 60, 90));
  // The file's data block is empty after a true-colour load, while the one-bit test below finds it
  // at full size.
  EXPECT_TRUE(pcx->PCXFile().Data().empty());
}

TEST(Pcx, EightBitPaletteComesFromTheBlockWhateverItsMarker) {
  for (uint8_t marker : {uint8_t{12}, uint8_t{0}}) {
    // Marker 0 must work as well as 12, because at eight bits the block is used without regard to
    // its first byte.
    const auto pcx = LoadPcx(PcxFile({.Width = 2}, {0, 100}, GreyBlock(marker)));
    EXPECT_EQ(pcx->Bitmap().Pixel(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(pcx->Bitmap().Pixel(1, 0), RGB(100, 155, 50));
    EXPECT_TRUE(pcx->PCXFile().HasPalette());
    ASSERT_NE(pcx->GetPalette(), nullptr);
    EXPECT_EQ(pcx->GetPalette()->Count(), 256);
  }
}

TEST(Pcx, OneBitFileWithoutPaletteKeepsAllItsDataInBlackAndWhite) {
  // 8 x 1000: far more than 769 bytes of data, and no palette block.
  Bytes data;
  for (int y = 0; y < 1000; ++y) data.push_back(y % 2 ? 0x0F : 0xAA);
  const auto pcx = LoadPcx(PcxFile({.Width = 8, .Height = 1000, .Bits = 1}, data));
  EXPECT_FALSE(pcx->PCXFile().HasPalette());
  EXPECT_EQ(pcx->PCXFile().Data().size(), data.size());
  // Both patterns are below 0xC0 and so stand for themselves. Rows 998 and 999 lie in the last 769
  // bytes, which would be lost if they were taken for a palette.
  for (int y : {0, 1, 998, 999}) EXPECT_EQ(RowIndexes(*pcx, y, 1), Bytes{data[size_t(y)]}) << y;
  // Row 0 is 0xAA, binary 10101010: the first bit is set and gives white, the second is clear and
  // gives black.
  EXPECT_EQ(pcx->Bitmap().Pixel(0, 0), clWhite);
  EXPECT_EQ(pcx->Bitmap().Pixel(1, 0), clBlack);
}

TEST(Pcx, OneBitFileWithMarkedPaletteUsesIt) {
  // 0x80 sets only the first pixel, which takes colour 1, (1, 254, 0); the others take colour 0.
  const auto pcx = LoadPcx(PcxFile({.Width = 8, .Bits = 1}, {0x80}, GreyBlock()));
  EXPECT_TRUE(pcx->PCXFile().HasPalette());
  EXPECT_EQ(pcx->Bitmap().Pixel(0, 0), RGB(1, 254, 0));
  EXPECT_EQ(pcx->Bitmap().Pixel(1, 0), RGB(0, 255, 0));
}

TEST(Pcx, SmallOneBitFileIsAllData) {
  // 0xC2 0xFF fills the first row with two bytes of 0xFF; 0x0F and 0x70 are literals for the
  // second.
  const auto pcx = LoadPcx(PcxFile({.Width = 16, .Height = 2, .Bits = 1}, {0xC2, 0xFF, 0x0F, 0x70}));
  EXPECT_EQ(RowIndexes(*pcx, 0, 2), (Bytes{0xFF, 0xFF}));
  EXPECT_EQ(RowIndexes(*pcx, 1, 2), (Bytes{0x0F, 0x70}));
}

TEST(Pcx, OneBitBitmapIsWidenedToWholeBytes) {
  const auto pcx = LoadPcx(PcxFile({.Width = 20, .Bits = 1}, {0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(pcx->Width(), 20);
  // 20 pixels take 3 bytes, hence 24 columns, while the picture itself still reports 20.
  EXPECT_EQ(pcx->Bitmap().Width(), 24);
  EXPECT_EQ(pcx->PixelFormat(), pf1bit);
}

TEST(Pcx, SizeComesFromTheHeaderEdges) {
  // Each pair 0xFF 0xFF is 63 copies of 255. A row of 640 needs 11 such runs, or 22 bytes, the
  // last one cut at the row's end.
  const auto pcx = LoadPcx(PcxFile({.Width = 640, .Height = 480, .XMin = 10, .YMin = 20}, Bytes(480 * 22, 0xFF), GreyBlock()));
  EXPECT_EQ(pcx->Width(), 640);
  EXPECT_EQ(pcx->Height(), 480);
  EXPECT_EQ(pcx->Bitmap().Width(), 640);
}

struct HeaderCase {
  const char* Name;
  Bytes File;
  const char* Message;
};

// F is taken by value, so the caller's base file stays intact for the next case.
Bytes WithWord(Bytes F, size_t At, int V) {
  F[At] = static_cast<uint8_t>(V);
  F[At + 1] = static_cast<uint8_t>(V >> 8);
  return F;
}

TEST(Pcx, HeaderErrors) {
  // XMax is 3 and YMax is 1. A minimum may exceed its maximum by one, which is an empty picture,
  // so the bad values are XMin 6 and YMin 3.
  const Bytes base = PcxFile({.Width = 4, .Height = 2}, {0xC4, 1, 0xC4, 2});
  const HeaderCase cases[] = {
      {"identification", PcxFile({.Manufacturer = 9}, {0}), SPCXIllegalIdentification},
      {"width", WithWord(base, 4, 6), SPCXIllegalWidth},  // XMin 6 > XMax 3 + 1
      {"height", WithWord(base, 6, 3), SPCXIllegalHeight},
      {"width 4096", PcxFile({.Width = 4096}, Bytes(200, 0xFF)), SPCXWidthTooLarge},
      {"four planes of one bit", PcxFile({.Bits = 1, .Planes = 4}, {0}), SPCXUnsupported},
      {"two bits", PcxFile({.Bits = 2}, {0}), SPCXUnsupported},
      {"32 bits", PcxFile({.Planes = 4}, {0}), SPCXUnsupported},
  };
  for (const HeaderCase& c : cases) {
    // The narrower handler has to come first, or the one for Exception would take its errors.
    // ADD_FAILURE does not leave the loop, so the remaining cases still run.
    try {
      LoadPcx(c.File);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EInvalidGraphic&) {
      ADD_FAILURE() << c.Name << ": wrong class";
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), "Exception") << c.Name;
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
    }
  }
}

TEST(Pcx, WidestAcceptedAndEmptyPictures) {
  // 4095 is 65 runs of 63, or 130 bytes a plane, so 132 is enough.
  const auto wide = LoadPcx(PcxFile({.Width = 4095, .Planes = 3}, Bytes(3 * 132, 0xFF)));
  EXPECT_EQ(wide->Bitmap().Width(), 4095);
  // XMin 1 and XMax 0 are exactly one apart, the limit that still counts as empty and not as an
  // illegal width.
  const auto empty = LoadPcx(PcxFile({.Width = 0, .Height = 5, .XMin = 1}, {}));
  EXPECT_EQ(empty->Width(), 0);
  EXPECT_TRUE(empty->Empty());
}

TEST(Pcx, HostileFilesFailWithoutAllocating) {
  // A 22-byte data block cannot fill 4095 x 65536 pixels of 3 planes.
  EXPECT_THROW(LoadPcx(PcxFile({.Width = 4095, .Height = 65536, .Planes = 3}, Bytes(22, 0xFF))), EReadError);
  // Shorter than the 128-byte header, so the read fails whatever the fields hold.
  EXPECT_THROW(LoadPcx(Bytes(100, 10)), EReadError);
}

TEST(Pcx, WritingRoundTripsEveryFormat) {
  TempDir dir;
  for (const TPixelFormat format : {pf1bit, pf8bit, pf24bit, pf32bit}) {
    TBitmap source(37, 5, format);
    // Row 0, column 0 and each product divisible by 3 are white. The factors keep the channels
    // within a byte: 36 x 7 = 252 and 4 x 50 = 200.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 37; ++x) source.SetPixel(x, y, (x * y) % 3 ? RGB(uint8_t(x * 7), uint8_t(y * 50), 200) : clWhite);
    // This pixel was white, as 9 is a multiple of 3. Setting it makes sure black occurs, however
    // SetPixel maps the other colours to one bit.
    if (format == pf1bit) source.SetPixel(3, 3, clBlack);
    TPCXImage image;
    image.Assign(&source);
    const std::string file = dir.File("w.pcx");
    image.SaveToFile(file);
    TPCXImage back;
    back.LoadFromFile(file);
    // Cropped to 37 because the one-bit picture comes back 40 columns wide.
    EXPECT_EQ(CropRgb(back.Bitmap(), 37), RgbOf(source)) << int(format);
    // A mistake shared by writer and reader would survive the round trip, so Pillow decodes the
    // file too. Without Pillow this is skipped, unless the oracles are required.
    if (HavePillow() || OraclesRequired()) {
      ASSERT_EQ(RunOracle("decode " + Quote(file) + " " + Quote(file + ".rgba")), 0);
      EXPECT_EQ(Channels(ReadBytes(file + ".rgba"), 4, {0, 1, 2}), RgbOf(source)) << "Pillow, format " << int(format);
    }
  }
}

TEST(Pcx, SavingAnEmptyBitmapFails) {
  TPCXImage image;
  TempDir dir;
  try {
    image.SaveToFile(dir.File("e.pcx"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), SPCXBitmapEmpty);
  }
}

TEST(Pcx, AssignToBitmapPictureOrNothingElse) {
  const auto pcx = LoadPcx(PcxFile({.Width = 2}, {3, 4}, GreyBlock()));
  TBitmap bitmap;
  bitmap.Assign(pcx.get());
  EXPECT_EQ(bitmap.Pixel(1, 0), RGB(4, 251, 2));
  // A picture container copies the PCX picture itself.
  TPicture picture;
  picture.Assign(pcx.get());
  // Guards the static_cast on the next line.
  ASSERT_NE(dynamic_cast<TPCXImage*>(picture.Graphic()), nullptr);
  EXPECT_EQ(RgbOf(static_cast<TPCXImage*>(picture.Graphic())->Bitmap()), RgbOf(pcx->Bitmap()));
  TPNGObject png;
  try {
    png.Assign(pcx.get());
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), SPCXAssignTo);
  }
}

TEST(Pcx, ClipboardCarriesThePicture) {
  // The in-process backend stands in for the current one, which is kept so that the last line can
  // put it back; Clipboard() is shared with other tests.
  auto previous = Clipboard().SetBackend(std::make_unique<TInProcessClipboard>());
  const auto pcx = LoadPcx(PcxFile({.Width = 3, .Height = 2}, {1, 2, 3, 4, 5, 6}, GreyBlock()));
  Clipboard().Assign(pcx.get());
  ASSERT_TRUE(Clipboard().HasFormat(CF_PCX()));
  TPCXImage pasted;
  pasted.LoadFromClipboardFormat(CF_PCX(), nullptr, nullptr);
  EXPECT_EQ(RgbOf(pasted.Bitmap()), RgbOf(pcx->Bitmap()));
  TPCXImage none;
  try {
    // Asking for a format other than CF_PCX must raise the PCX class's own message.
    none.LoadFromClipboardFormat(CF_TEXT, nullptr, nullptr);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), SPCXClipboardLoad);
  }
  Clipboard().SetBackend(std::move(previous));
}

}  // namespace
}  // namespace colvarin::test
