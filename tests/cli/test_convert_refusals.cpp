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
#include "support/ConverterRun.h"
#include "support/TestSupport.h"

namespace colvarin {
namespace {

TEST(ConvertRefusals, APictureTooTallForGIFFailsAndNamesTheScaleThatFits) {
  test::TempDir dir;
  const std::string input = dir.File("tall.bmp");
  test::WriteBytes(input, test::TallRunLengthBmp());
  const test::ConverterRun refused = test::RunConverter(input);
  EXPECT_EQ(refused.Status, 1);
  // The scale in the hint is rounded down: 65535 / 70000 is 93.6 %, and 94 % would still give
  // 65800 rows.
  EXPECT_THAT(refused.Err, testing::HasSubstr("colvarin-convert: " + input +
                                                 ": Image too large for GIF: 12 x 70000 pixels (at most 65535 in each "
                                                 "direction); --scale 93 or less brings it under the limit\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("tall.gif")));

  // The scale it names does convert.
  const test::ConverterRun scaled = test::RunConverter("-q --scale 93 " + input);
  ASSERT_EQ(scaled.Status, 0) << scaled.Err;
  TGIFImage gif;
  gif.LoadFromFile(dir.File("tall.gif"));
  // 93 % of 12 is 11.16, cut to 11, and 93 % of 70000 is exactly 65100, under the limit of 65535.
  EXPECT_EQ(gif.Width(), 11);
  EXPECT_EQ(gif.Height(), 65100);
}

TEST(ConvertRefusals, TheScaleHintAllowsForTheScaleAlreadyAsked) {
  const std::string tooLarge = "Image too large for GIF: 70000 x 10 pixels (at most 65535 in each direction)";
  struct Case {
    std::string Error;
    // The percentage already applied to the size in the error. The hint has to count from the
    // unscaled picture, or a user who follows it would be refused again.
    int Scale;
    std::string Expected;
  };
  const Case cases[] = {
      {tooLarge, 100, tooLarge + "; --scale 93 or less brings it under the limit"},
      // 70000 at 50 % comes from 140000, which fits below 46 %.
      {tooLarge, 50, tooLarge + "; --scale 46 or less brings it under the limit"},
      {"Impossible de créer le fichier x.gif", 100, "Impossible de créer le fichier x.gif"},
  };
  // The last row is an error about something other than size, which must come through unchanged,
  // with no hint added.
  for (const Case& c : cases) EXPECT_EQ(ConvertFailureMessage(c.Error, c.Scale), c.Expected) << c.Scale;
}

TEST(ConvertRefusals, AReadOnlyGIFIsLeftAlone) {
  test::TempDir dir;
  const std::string input = dir.File("p.bmp");
  TBitmap(8, 8, pf24bit).SaveToFile(input);
  const std::string output = dir.File("p.gif");
  // Only the file is made read-only; its folder stays writable, so a GIF written under another
  // name and renamed over it could still replace it. The converter is expected to respect the
  // file's own mode and give the system's reason.
  test::WriteBytes(output, {'o', 'l', 'd'});
  ::chmod(output.c_str(), 0444);
  const test::ConverterRun refused = test::RunConverter("-q " + input);
  EXPECT_EQ(refused.Status, 1);
  EXPECT_THAT(refused.Err,
              testing::HasSubstr("colvarin-convert: " + input + ": Impossible de créer le fichier " + output +
                                 " (Permission denied)\n"));
  // The old bytes must survive, which rules out emptying the file before the failure is noticed.
  EXPECT_EQ(test::ReadBytes(output), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace colvarin
