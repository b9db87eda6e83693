// Files the converter must refuse with a reason and exit status 1, writing nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "cli/FailureMessage.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "support/TallPicture.h"
#include "support/TestSupport.h"

namespace colvarin {
namespace {

// Exit status and complete error output of one converter run, so that a test can check both
// together.
struct Outcome {
  int Status;
  std::string Errors;
};

// Arguments goes into the command line as written, which lets one string carry several options and
// the input path. Each call reuses stderr.txt in the directory and returns only the messages of
// its own run.
Outcome Convert(const test::TempDir& Dir, const std::string& Arguments) {
  const std::string errors = Dir.File("stderr.txt");
  const int status = test::Run(std::string(COLVARIN_CONVERT) + " " + Arguments + " 2>" + errors);
  std::ifstream in(errors);
  return {status, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

TEST(ConvertRefusals, APictureTooTallForGIFFailsAndNamesTheScaleThatFits) {
  test::TempDir dir;
  const std::string input = dir.File("tall.bmp");
  test::WriteBytes(input, test::TallRunLengthBmp());
  // Without -q or -d the output goes beside the input, which is why tall.gif is looked for in the
  // same directory.
  const Outcome refused = Convert(dir, input);
  EXPECT_EQ(refused.Status, 1);
  EXPECT_THAT(refused.Errors, testing::HasSubstr("colvarin-convert: " + input +
                                                 ": Image too large for GIF: 12 x 70000 pixels (at most 65535 in each "
                                                 "direction); --scale 93 or less brings it under the limit\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("tall.gif")));

  // The scale it names does convert.
  const Outcome scaled = Convert(dir, "-q --scale 93 " + input);
  ASSERT_EQ(scaled.Status, 0) << scaled.Errors;
  TGIFImage gif;
  gif.LoadFromFile(dir.File("tall.gif"));
  // Scaled sizes are cut to whole pixels: 12 * 93 / 100 is 11, and 70000 * 93 / 100 is 65100. At
  // 94 the height would be 65800, above the limit of 65535.
  EXPECT_EQ(gif.Width(), 11);
  EXPECT_EQ(gif.Height(), 65100);
}

// The hint is the largest whole percentage of the unscaled picture that fits: 65535 / 70000 gives
// 93, and 65535 / 140000 gives 46. A message that is not about the size comes back unchanged.
TEST(ConvertRefusals, TheScaleHintAllowsForTheScaleAlreadyAsked) {
  const std::string tooLarge = "Image too large for GIF: 70000 x 10 pixels (at most 65535 in each direction)";
  struct Case {
    std::string Error;
    int Scale;
    std::string Expected;
  };
  const Case cases[] = {
      {tooLarge, 100, tooLarge + "; --scale 93 or less brings it under the limit"},
      // 70000 at 50 % comes from 140000, which fits below 46 %.
      {tooLarge, 50, tooLarge + "; --scale 46 or less brings it under the limit"},
      {"Impossible de créer le fichier x.gif", 100, "Impossible de créer le fichier x.gif"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertFailureMessage(c.Error, c.Scale), c.Expected) << c.Scale;
}

TEST(ConvertRefusals, AReadOnlyGIFIsLeftAlone) {
  test::TempDir dir;
  const std::string input = dir.File("p.bmp");
  TBitmap(8, 8, pf24bit).SaveToFile(input);
  const std::string output = dir.File("p.gif");
  // The old content has to be written before the mode is changed to read-only, and its three bytes
  // later show that the refused run did not truncate the file.
  test::WriteBytes(output, {'o', 'l', 'd'});
  ::chmod(output.c_str(), 0444);
  const Outcome refused = Convert(dir, "-q " + input);
  EXPECT_EQ(refused.Status, 1);
  // The reason is printed although -q was given, so quiet mode does not hide failures.
  EXPECT_THAT(refused.Errors,
              testing::HasSubstr("colvarin-convert: " + input + ": Impossible de créer le fichier " + output + "\n"));
  EXPECT_EQ(test::ReadBytes(output), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace colvarin
