/*
 * Checks the converter's command line in two stages without starting the program: argument lists
 * are parsed into options, and options are then planned into jobs that carry an output name or an
 * error. The parser reports trouble through an error string, so the tests of good command lines
 * require it to be empty before they look at values. The planning test fills the options by hand
 * and so does not depend on the parser.
 */
#include <gtest/gtest.h>

#include "cli/ConvertOptions.h"
#include "cli/ConvertRun.h"

using namespace colvarin;

namespace {
// The list holds the arguments alone, with no program name in front, and an empty list stands for
// a bare call.
TParsedOptions Parse(std::initializer_list<const char*> args) {
  return ParseConvertOptions(std::vector<std::string>(args.begin(), args.end()));
}
}  // namespace

TEST(ConvertOptions, DefaultsAreTheProgramsOwnConversion) {
  const TParsedOptions p = Parse({"a.jpg"});
  ASSERT_EQ(p.Error, "");
  EXPECT_EQ(p.Options.Conversion.ReductionMethod, rdOctreeSystem);
  EXPECT_EQ(p.Options.Conversion.DitherKind, dkFloydSteinberg);
  EXPECT_EQ(p.Options.Conversion.CompressionKind, ckLZW);
  EXPECT_EQ(p.Options.ScalePercent, 100);
  EXPECT_EQ(p.Options.Brightness, 0);
}

TEST(ConvertOptions, ValuesAndNames) {
  // Values may follow as the next argument or after an equals sign, and a leading plus or minus
  // belongs to the number. Names also match with the enumerator's prefix, capitals or hyphens.
  // After a lone -- even -y.bmp counts as an input.
  const TParsedOptions p = Parse({"--scale", "50", "--brightness=-40", "--contrast", "+255", "--saturation", "-255",
                                  "--reduction", "rdWeb216", "--dither", "Jarvis-Judice-Ninke", "--compression", "rle",
                                  "-j", "3", "-q", "-d", "out", "x.png", "--", "-y.bmp"});
  ASSERT_EQ(p.Error, "");
  const TConvertOptions& o = p.Options;
  EXPECT_EQ(o.ScalePercent, 50);
  EXPECT_EQ(o.Brightness, -40);
  EXPECT_EQ(o.Contrast, 255);
  EXPECT_EQ(o.Saturation, -255);
  EXPECT_EQ(o.Conversion.ReductionMethod, rdWeb216);
  EXPECT_EQ(o.Conversion.DitherKind, dkJarvisJudiceNinke);
  EXPECT_EQ(o.Conversion.CompressionKind, ckRunLength);
  EXPECT_EQ(o.Jobs, 3);
  EXPECT_TRUE(o.Quiet);
  EXPECT_EQ(o.OutputDir, "out");
  EXPECT_EQ(o.Inputs, (std::vector<std::string>{"x.png", "-y.bmp"}));
}

TEST(ConvertOptions, EveryMethodAndKindHasAName) {
  const char* methods[] = {"none", "system20", "halftone", "systemgray4", "blackwhite", "gray256", "web216", "octree", "octreesystem", "givenpalette"};
  // The index doubles as the expected enumeration value, so the names must stay in the order of
  // the enumerators: web216 at index 6 has to parse to value 6.
  for (int i = 0; i < 10; ++i) {
    TReductionMethod m{};
    ASSERT_TRUE(ParseReductionMethod(methods[i], m)) << methods[i];
    EXPECT_EQ(static_cast<int>(m), i);
  }
  const char* kinds[] = {"nearest", "floydsteinberg", "stucki", "sierra", "jarvisjudiceninke", "stevensonarce", "burkes"};
  for (int i = 0; i < 7; ++i) {
    TDitherKind k{};
    ASSERT_TRUE(ParseDitherKind(kinds[i], k)) << kinds[i];
    EXPECT_EQ(static_cast<int>(k), i);
  }
}

TEST(ConvertOptions, BadCommandLinesSayWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "no picture file given"},
      {{"--scale", "101", "a"}, "option --scale: '101' is not a whole number from 0 to 100"},
      {{"--brightness", "x", "a"}, "option --brightness: 'x' is not a whole number from -255 to 255"},
      {{"--contrast"}, "option --contrast needs a value"},
      {{"--reduction", "median", "a"}, "unknown reduction method 'median'"},
      {{"--reduction", "givenpalette", "a"}, "--reduction givenpalette needs a palette, which the converter cannot take"},
      {{"--dither", "ordered", "a"}, "unknown dither kind 'ordered'"},
      {{"--compression", "zip", "a"}, "unknown compression 'zip' (lzw or rle)"},
      {{"-o", "x.gif", "a", "b"}, "-o names one output file, but 2 files were given"},
      {{"-o", "x.gif", "-d", "d", "a"}, "-o and --output-dir cannot be used together"},
      {{"--frobnicate", "a"}, "unknown option --frobnicate"},
      {{"-j", "0", "a"}, "option -j: '0' is not a whole number from 1 to 1024"},
  };
  // The whole message is compared, so a change of wording in the parser has to be repeated in the
  // table.
  for (const Case& c : cases) EXPECT_EQ(ParseConvertOptions(c.args).Error, c.error);
}

// Only the last extension is replaced, so a.b.jpg gives a.b.gif, and a name without one just gains
// .gif. x.gif would map to its own path and gets an error.
TEST(ConvertPlan, OutputNamesAndConflicts) {
  TConvertOptions o;
  o.Inputs = {"/p/a.b.jpg", "/p/photo", "/q/a.b.png", "/p/x.gif"};
  std::vector<TConvertJob> jobs = PlanConvertJobs(o);
  EXPECT_EQ(jobs[0].Output, "/p/a.b.gif");
  EXPECT_EQ(jobs[1].Output, "/p/photo.gif");
  EXPECT_EQ(jobs[2].Output, "/q/a.b.gif");
  EXPECT_EQ(jobs[3].Error, "the GIF would replace the picture itself; use -o or --output-dir");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(jobs[static_cast<size_t>(i)].Error, "");

  // With an output directory the input's folder is dropped, so the two a.b pictures now meet at
  // /out/a.b.gif. The earlier job keeps the name and the later one carries the error, while x.gif
  // no longer lands on itself.
  o.OutputDir = "/out";
  jobs = PlanConvertJobs(o);
  EXPECT_EQ(jobs[0].Output, "/out/a.b.gif");
  EXPECT_EQ(jobs[2].Error, "its GIF /out/a.b.gif is already the output of /p/a.b.jpg");
  EXPECT_EQ(jobs[3].Error, "");
}
