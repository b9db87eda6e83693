// Every format of the extra readers goes through colvarin-convert to a GIF that shows the
// picture: a left half red and a right half blue, written by ImageMagick where it writes
// the format, and taken from the samples made by hand where no tool does.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "batch/SourcePicture.h"
#include "core/PictureRegistration.h"
#include "support/ConverterRun.h"
#include "support/TestSupport.h"

using namespace colvarin;

namespace {

namespace fs = std::filesystem;

struct FormatCase {
  const char* Name;
  const char* Extension;
  const char* Magick;  // ImageMagick's output type for the picture, or none: the sample below
  bool Colour;         // grey and black-and-white formats only keep the halves apart
  const char* Sample = nullptr;  // in tests/fixtures/formats
};

void PrintTo(const FormatCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ConvertExtraFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(ConvertExtraFormatTest, ConvertsToAGifOfThePicture) {
  const FormatCase& c = GetParam();
  test::TempDir dir;
  const std::string input = dir.File(std::string("picture.") + c.Extension);
  if (c.Magick != nullptr) {
    COLVARIN_NEED_ORACLES("convert");
    ASSERT_EQ(test::Run("convert -size 8x8 xc:red xc:blue +append " + std::string(c.Magick) + "'" + input + "'"), 0);
  } else {
    fs::copy_file(test::FixturePath(std::string("formats/") + c.Sample), input);
    // A Dr. Halo picture takes its colours from the palette file beside it.
    if (std::string(c.Extension) == "cut") fs::copy_file(test::FixturePath("formats/sample.pal"), dir.File("picture.pal"));
  }
  const test::ConverterRun run = test::RunConverter("-q '" + input + "'");
  ASSERT_EQ(run.Status, 0) << run.Err;

  RegisterPictureClasses();
  const std::unique_ptr<TBitmap> gif = LoadSourceBitmap(dir.File("picture.gif"));
  ASSERT_GE(gif->Width(), 16);
  ASSERT_GE(gif->Height(), 8);
  const int y = gif->Height() / 2;
  const TColor left = gif->Pixel(2, y), right = gif->Pixel(gif->Width() - 3, y);
  if (c.Colour) {
    EXPECT_GT(GetRValue(left), 200);
    EXPECT_LT(GetBValue(left), 60);
    EXPECT_GT(GetBValue(right), 200);
    EXPECT_LT(GetRValue(right), 60);
  } else {
    EXPECT_NE(left, right);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertExtraFormatTest,
    testing::Values(FormatCase{"Photoshop", "psd", "psd:", true}, FormatCase{"PhotoshopPdd", "pdd", "psd:", true},
                    FormatCase{"PhotoCD", "pcd", nullptr, true, "sample.pcd"}, FormatCase{"Pcc", "pcc", "pcx:", true},
                    FormatCase{"Scr", "scr", "pcx:", true}, FormatCase{"Ppm", "ppm", "ppm:", true},
                    FormatCase{"Pgm", "pgm", "pgm:", false}, FormatCase{"Pbm", "pbm", "-threshold 20% pbm:", false},
                    FormatCase{"Sgi", "sgi", "sgi:", true}, FormatCase{"SgiRgb", "rgb", "sgi:", true},
                    FormatCase{"SgiRgba", "rgba", "-alpha set sgi:", true},
                    FormatCase{"SgiBw", "bw", "-colorspace gray sgi:", false},
                    FormatCase{"DrHalo", "cut", nullptr, true, "sample.cut"},
                    FormatCase{"Rla", "rla", nullptr, true, "sample.rla"},
                    FormatCase{"Rpf", "rpf", nullptr, true, "sample.rla"},
                    FormatCase{"AutodeskPic", "pic", nullptr, true, "sample.pic"},
                    FormatCase{"AutodeskCel", "cel", nullptr, true, "sample.pic"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
