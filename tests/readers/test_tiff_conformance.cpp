// TIFF files of every variant that libtiff's tools, ImageMagick and Pillow write, read by our
// reader and compared pixel for pixel with libtiff's own decode (tiff2rgba).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>
#include <ostream>
#include <string>

#include "ReaderTestUtil.h"
#include "readers/TiffGraphic.h"

namespace colvarin {
namespace {

using test::Bytes;

struct VariantCase {
  const char* Name;
  TPixelFormat Format;
  // Largest difference per channel allowed: the reader's CMYK formula rounds X*K/255 where
  // libtiff truncates.
  int Tolerance;
  bool Alpha;  // the reference's alpha is compared too
};
void PrintTo(const VariantCase& Case, std::ostream* Out) { *Out << Case.Name; }

// ctest runs every case in a process of its own: the variants are written once per version
// of the script, into the temporary folder, and shared by the later processes.
class TiffVariants : public ::testing::TestWithParam<VariantCase> {
protected:
  static void SetUpTestSuite() {
    if (!test::MissingOracles({test::kPillow, "tiffcp", "tiff2rgba", "convert"}).empty()) return;
    const std::string script = test::FixturePath("tiff/tiff_variants.py");
    const Bytes text = test::ReadBytes(script);
    const std::string key = std::to_string(std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
    Dir_ = std::filesystem::temp_directory_path() / ("colvarin-tiff-variants-" + key);
    if (std::filesystem::exists(Dir_ / "done")) return;
    // Written aside, then moved in whole: a process running beside this one sees all or nothing.
    test::TempDir work;
    const std::filesystem::path made = work.Path() / "variants";
    std::filesystem::create_directories(made);
    if (test::Run("/usr/bin/python3 '" + script + "' '" + made.string() + "'") != 0) return;
    test::WriteBytes((made / "done").string(), {});
    std::error_code ignored;
    std::filesystem::rename(made, Dir_, ignored);
  }
  static std::string File(const std::string& Name) { return (Dir_ / Name).string(); }
  static bool Made() { return std::filesystem::exists(Dir_ / "done"); }
  static inline std::filesystem::path Dir_;
};

TEST_P(TiffVariants, MatchLibtiffsDecode) {
  COLVARIN_NEED_ORACLES(test::kPillow, "tiffcp", "tiff2rgba", "convert");
  ASSERT_TRUE(Made()) << "the variants could not be written";
  const VariantCase& c = GetParam();
  TTIFFGraphic picture;
  picture.LoadFromFile(File(std::string(c.Name) + ".tif"));
  const Bytes reference = test::ReadBytes(File(std::string(c.Name) + ".rgba"));
  ASSERT_EQ(picture.Width(), 37);
  ASSERT_EQ(picture.Height(), 23);
  EXPECT_EQ(picture.PixelFormat(), c.Format);
  ASSERT_EQ(reference.size(), size_t{37 * 23 * 4});

  const Bytes ours = test::RgbOf(picture);
  const Bytes theirs = test::Channels(reference, 4, {0, 1, 2});
  int worst = 0;
  size_t worstAt = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    const int d = std::abs(ours[i] - theirs[i]);
    if (d > worst) worst = d, worstAt = i;
  }
  EXPECT_LE(worst, c.Tolerance) << "pixel " << worstAt / 3 << " channel " << worstAt % 3 << ": ours "
                                << int(ours[worstAt]) << ", libtiff " << int(theirs[worstAt]);
  if (c.Alpha) {
    Bytes alpha;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) alpha.push_back(picture.ScanLine(y)[x * 4 + 3]);
    EXPECT_EQ(alpha, test::Channels(reference, 4, {3}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, TiffVariants,
    ::testing::Values(VariantCase{"rgb8", pf24bit, 0, false}, VariantCase{"rgb8_lzw", pf24bit, 0, false},
                      VariantCase{"rgb8_lzw_predictor", pf24bit, 0, false},
                      VariantCase{"rgb8_packbits", pf24bit, 0, false},
                      VariantCase{"rgb8_strips_mm", pf24bit, 0, false},
                      VariantCase{"rgb8_lzw_predictor_strips_mm", pf24bit, 0, false},
                      VariantCase{"rgb16", pf24bit, 0, false}, VariantCase{"rgb16_mm", pf24bit, 0, false},
                      VariantCase{"rgb16_lzw_predictor_mm", pf24bit, 0, false},
                      VariantCase{"rgb16_lzw_predictor", pf24bit, 0, false},
                      // Pillow's decode: tiff2rgba multiplies the colours by an unassociated alpha
                      VariantCase{"rgba8", pf32bit, 0, true},
                      VariantCase{"rgba8_lzw_predictor_mm", pf32bit, 0, true},
                      VariantCase{"grey1", pf1bit, 0, false}, VariantCase{"grey1_packbits_mm", pf1bit, 0, false},
                      VariantCase{"grey1_white_is_zero", pf1bit, 0, false}, VariantCase{"grey4", pf4bit, 0, false},
                      VariantCase{"grey8", pf8bit, 0, false},
                      VariantCase{"grey8_lzw_predictor_strips", pf8bit, 0, false},
                      VariantCase{"grey8_white_is_zero", pf8bit, 0, false}, VariantCase{"grey16", pf8bit, 0, false},
                      VariantCase{"grey16_mm", pf8bit, 0, false}, VariantCase{"grey16_lzw_mm", pf8bit, 0, false},
                      // the grey of grey with alpha; the alpha is dropped
                      VariantCase{"grey8_alpha", pf8bit, 0, false}, VariantCase{"palette8", pf8bit, 0, false},
                      VariantCase{"palette8_lzw_mm", pf8bit, 0, false}, VariantCase{"palette4", pf4bit, 0, false},
                      // Pillow's inks leave K at 0; ImageMagick's use it, where rounding tells
                      VariantCase{"cmyk8", pf24bit, 0, false}, VariantCase{"cmyk8_lzw_mm", pf24bit, 0, false},
                      VariantCase{"cmyk8_black", pf24bit, 1, false},
                      // the reference applies the same ink formula to the 16-bit samples
                      VariantCase{"cmyk16", pf24bit, 0, false},
                      // the reader's own L*a*b* formula, applied by the script to the file's samples
                      VariantCase{"lab8", pf24bit, 0, false},
                      VariantCase{"ycbcr", pf24bit, 0, false}, VariantCase{"ycbcr_packbits_mm", pf24bit, 0, false},
                      VariantCase{"ycbcr_2x2", pf24bit, 0, false}, VariantCase{"ycbcr_2x1", pf24bit, 0, false},
                      VariantCase{"ycbcr_4x2", pf24bit, 0, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace colvarin
