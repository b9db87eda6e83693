// The extra readers' GIF class on files ImageMagick, gifsicle and Pillow write, compared
// with Pillow's decode of the first picture, and on hand-made and damaged files.
#include <gtest/gtest.h>

#include <ostream>

#include "readers/ExtraReaderTest.h"
#include "readers/GifGraphic.h"

namespace colvarin::test {
namespace {

struct ToolCase {
  const char* Name;
  const char* Make;  // writes t.gif from src.ppm in the test folder
};

void PrintTo(const ToolCase& Case, std::ostream* Out) { *Out << Case.Name; }

class GifGraphicToolTest : public testing::TestWithParam<ToolCase> {};

TEST_P(GifGraphicToolTest, ReadsTheFirstPictureAsPillowDoes) {
  const ToolCase& c = GetParam();
  COLVARIN_NEED_ORACLES("convert", "gifsicle", kPillow);
  TempDir dir;
  Bytes source = Text("P6\n13 7\n255\n");
  for (int i = 0; i < 13 * 7; ++i) source.insert(source.end(), {uint8_t(i * 37), uint8_t(i * 11 + 5), uint8_t(200 - i)});
  WriteBytes(dir.File("src.ppm"), source);
  ASSERT_TRUE(Tool("cd '" + dir.Path().string() + "' && " + c.Make)) << c.Make;
  ASSERT_TRUE(PillowRgb(dir.File("t.gif"), dir.File("ref.rgb")));
  const auto picture = LoadAs<TGIFGraphic>(ReadBytes(dir.File("t.gif")));
  EXPECT_EQ(picture->PixelFormat(), pf8bit);
  ASSERT_EQ(picture->Width(), 13);
  ASSERT_EQ(picture->Height(), 7);
  EXPECT_EQ(RgbOf(*picture), ReadBytes(dir.File("ref.rgb")));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, GifGraphicToolTest,
    testing::Values(ToolCase{"Magick", "convert src.ppm gif:t.gif"},
                    ToolCase{"MagickInterlaced", "convert src.ppm -interlace GIF gif:t.gif"},
                    ToolCase{"MagickFewColours", "convert src.ppm -colors 4 gif:t.gif"},
                    // Two frames: the first is read.
                    ToolCase{"MagickTwoFrames", "convert src.ppm \\( src.ppm -negate \\) -delay 10 gif:t.gif"},
                    ToolCase{"GifsicleInterlacedWithComment",
                             "convert src.ppm gif:- | gifsicle --interlace --comment 'made here' > t.gif"},
                    ToolCase{"Pillow",
                             "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').save('t.gif')\""}),
    CaseName());

// A 2 x 2 picture of two colours: 87a header, a two-entry table and the LZW codes of
// the indices 0 1 1 0 with code size 2 (clear 4, end 5; three-bit codes).
Bytes SmallGif(const char* Signature, uint16_t DescriptorWidth, uint16_t DescriptorHeight) {
  Bytes f = Text(Signature);
  PutLE16(f, 2);              // screen width
  PutLE16(f, 2);              // screen height
  f.insert(f.end(), {0x80, 0, 0});           // global table of two entries
  f.insert(f.end(), {255, 0, 0, 0, 0, 255});  // red, blue
  f.insert(f.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 0});  // a comment extension
  f.push_back(0x2C);
  PutLE16(f, 0);
  PutLE16(f, 0);
  PutLE16(f, DescriptorWidth);
  PutLE16(f, DescriptorHeight);
  f.push_back(0);             // no local table, not interlaced
  // Codes 4 (clear), 0, 1, 1, 0, 5 (end), least significant bit first:
  // 100 000 001 001 000 101 -> bytes 0x44 0x52 0x01
  f.insert(f.end(), {2, 3, 0x44, 0x52, 0x01, 0, 0x3B});
  return f;
}

TEST(GifGraphicTest, HandMadeFiles) {
  const TColor red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  const struct {
    const char* Name;
    Bytes File;
  } cases[] = {
      {"plain", SmallGif("GIF87a", 2, 2)},
      {"signature in lower case", SmallGif("gif89a", 2, 2)},
      {"zero size takes the screen's", SmallGif("GIF89a", 0, 0)},
  };
  for (const auto& c : cases) {
    const auto picture = LoadAs<TGIFGraphic>(c.File);
    ASSERT_EQ(picture->Width(), 2) << c.Name;
    ASSERT_EQ(picture->Height(), 2) << c.Name;
    EXPECT_EQ(picture->Pixel(0, 0), red) << c.Name;
    EXPECT_EQ(picture->Pixel(1, 0), blue) << c.Name;
    EXPECT_EQ(picture->Pixel(0, 1), blue) << c.Name;
    EXPECT_EQ(picture->Pixel(1, 1), red) << c.Name;
  }
}

TEST(GifGraphicTest, Refuses) {
  Bytes badCode = SmallGif("GIF89a", 2, 2);
  badCode[badCode.size() - 5] = 0x7C;  // second code 7: beyond the table
  Bytes bigCodeSize = SmallGif("GIF89a", 2, 2);
  bigCodeSize[bigCodeSize.size() - 7] = 12;
  Bytes huge = SmallGif("GIF89a", 60000, 10000);
  const struct {
    const char* Name;
    Bytes File;
    const char* Error;
  } cases[] = {
      {"signature", SmallGif("GIX89a", 2, 2), "Exception: Not a valid GIF file."},
      {"unknown block", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x99}, "Exception: Not a valid GIF file."},
      {"code beyond the table", badCode, "Exception: GIF LZW: invalid opcode."},
      {"initial code size 12", bigCodeSize, "Exception: GIF LZW: invalid opcode."},
      {"cut in the data", Cut(SmallGif("GIF89a", 2, 2), 3), "EReadError: Erreur de lecture du flux"},
      // Sizes weighed against the data before the pixels are allocated.
      {"large picture from three bytes", huge, "EReadError: Erreur de lecture du flux"},
      {"no picture", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, "no error"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadError<TGIFGraphic>(c.File), c.Error) << c.Name;
}

}  // namespace
}  // namespace colvarin::test
