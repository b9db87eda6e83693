/*
 * Puts the converter's command line through its stages without starting the program itself.
 * ParseConvertOptions turns the words into options or an error text, ResolveShard fills in an
 * index taken from the environment, PlanConvertJobs gives the inputs their output names or errors,
 * and ShardJobs picks the jobs of one shard. SplitInputList and ReportLine are checked apart, as
 * the text that comes in as a list of names and goes out as a report. Messages are compared whole,
 * so rewording one means changing it here too.
 */
#include <gtest/gtest.h>

#include "cli/ConvertOptions.h"
#include "cli/ConvertReport.h"
#include "cli/ConvertRun.h"
#include "cli/InputList.h"

#include <map>
#include <set>
#include <string_view>

using namespace colvarin;

namespace {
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
  // Mixes the accepted forms on purpose: a value as the next word or after "=", a number with a
  // plus sign, and "-255", which must be read as the value of --saturation and not as an option.
  // Names may carry the rd prefix, capitals and hyphens. After "--" a word is an input even when
  // it starts with a hyphen, as "-y.bmp" does.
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
  // The names stand in the order of the enumeration, so the position in the list is the expected
  // value: "web216" is at 6 and must parse to the method numbered 6. Inserting or moving an
  // enumerator breaks this until the list follows.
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
      {{"--files-from", "l", "-o", "x.gif"}, "-o names one output file: it cannot be used with --files-from"},
      {{"-0", "a"}, "-0 separates the names of --files-from, which is not given"},
      {{"--files-from", "-", "-"}, "standard input cannot hold both the list of --files-from and a picture"},
      {{"-o", "-", "--report", "-", "a"}, "-o - and --report - cannot both write to standard output"},
  };
  // One wrong word or bound in a message is enough to fail. The first case has no arguments, which
  // must be an error and not an empty run.
  for (const Case& c : cases) EXPECT_EQ(ParseConvertOptions(c.args).Error, c.error);
}

TEST(ConvertPlan, OutputNamesAndConflicts) {
  TConvertOptions o;
  o.Inputs = {"/p/a.b.jpg", "/p/photo", "/q/a.b.png", "/p/x.gif"};
  // Only the last extension gives way to .gif, so a.b.jpg becomes a.b.gif, and a name without an
  // extension gets one added. With no output folder each GIF goes beside its picture, which is why
  // x.gif collides with itself.
  std::vector<TConvertJob> jobs = PlanConvertJobs(o);
  EXPECT_EQ(jobs[0].Output, "/p/a.b.gif");
  EXPECT_EQ(jobs[1].Output, "/p/photo.gif");
  EXPECT_EQ(jobs[2].Output, "/q/a.b.gif");
  EXPECT_EQ(jobs[3].Error, "the GIF would replace the picture itself; use -o or --output-dir");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(jobs[static_cast<size_t>(i)].Error, "");

  // One shared folder turns the conflicts round: the two a.b pictures from /p and /q now want the
  // same GIF, and the later one gets the error, while x.gif no longer lands on its own source.
  o.OutputDir = "/out";
  jobs = PlanConvertJobs(o);
  EXPECT_EQ(jobs[0].Output, "/out/a.b.gif");
  EXPECT_EQ(jobs[2].Error, "its GIF /out/a.b.gif is already the output of /p/a.b.jpg");
  EXPECT_EQ(jobs[3].Error, "");
}

TEST(ConvertOptions, ShardsInRangeAndOutOfIt) {
  struct Case {
    const char* Text;
    bool Good;
    // What these hold in a refused row is not compared, because the loop goes on to the next case
    // first.
    int Index, Count;
    // True for auto/N, where parsing knows only the count: the index stays 0 until ResolveShard
    // sets it.
    bool Auto;
  } cases[] = {
      {"0/1", true, 0, 1, false},   {"3/4", true, 3, 4, false},  {"auto/4", true, 0, 4, true},
      {"4/4", false, 0, 0, false},  {"-1/4", false, 0, 0, false}, {"0/0", false, 0, 0, false},
      {"1", false, 0, 0, false},    {"1/", false, 0, 0, false},   {"/4", false, 0, 0, false},
      {"a/4", false, 0, 0, false},  {"1/4x", false, 0, 0, false}, {"auto/0", false, 0, 0, false},
      {"1/-4", false, 0, 0, false}, {"99999999999/4", false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const TParsedOptions p = Parse({"--shard", c.Text, "a"});
    if (!c.Good) {
      // The same message answers a bad index, a bad count, a missing part and a number too large
      // for an int, such as 99999999999.
      EXPECT_EQ(p.Error, std::string("option --shard: '") + c.Text + "' is not K/N with 0 <= K < N, nor auto/N");
      continue;
    }
    ASSERT_EQ(p.Error, "");
    EXPECT_EQ(p.Options.Shard.Index, c.Index);
    EXPECT_EQ(p.Options.Shard.Count, c.Count);
    EXPECT_EQ(p.Options.Shard.FromEnvironment, c.Auto);
  }
}

TEST(ConvertOptions, AnAutoShardTakesTheBatchSystemsIndex) {
  struct Case {
    std::map<std::string, std::string> Environment;
    int Index;
    const char* Error;
  } cases[] = {
      {{{"SLURM_ARRAY_TASK_ID", "2"}}, 2, ""},
      {{{"JOB_COMPLETION_INDEX", "3"}}, 3, ""},
      // Slurm's variable comes first.
      {{{"SLURM_ARRAY_TASK_ID", "1"}, {"JOB_COMPLETION_INDEX", "3"}}, 1, ""},
      {{}, 0, "--shard auto/4: neither SLURM_ARRAY_TASK_ID nor JOB_COMPLETION_INDEX is set"},
      {{{"SLURM_ARRAY_TASK_ID", "4"}}, 0, "--shard auto/4: SLURM_ARRAY_TASK_ID is '4', not a whole number from 0 to 3"},
      {{{"JOB_COMPLETION_INDEX", ""}}, 0, "--shard auto/4: JOB_COMPLETION_INDEX is '', not a whole number from 0 to 3"},
  };
  for (const Case& c : cases) {
    TShard shard{0, 4, true};
    // The map takes the place of the process environment, so the test changes no global state. A
    // null pointer means that the variable is unset and an empty string that it is set to nothing,
    // and the two must give different errors. The returned pointer belongs to the map in the case,
    // which outlives the call.
    const std::string error = ResolveShard(shard, [&](const char* name) {
      const auto it = c.Environment.find(name);
      return it == c.Environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(error, c.Error);
    if (error.empty()) {
      EXPECT_EQ(shard.Index, c.Index);
    }
  }
}

// Every input falls to exactly one of N shards, whatever N.
TEST(ConvertPlan, ShardsShareTheListOutExactlyOnce) {
  TConvertOptions o;
  for (int i = 0; i < 23; ++i) o.Inputs.push_back("/p/" + std::to_string(i) + ".bmp");
  const std::vector<TConvertJob> plan = PlanConvertJobs(o);
  for (const int count : {1, 2, 4, 7, 30}) {
    // A multiset keeps duplicates, so a picture given to two shards shows up as well as one given
    // to none. With 30 shards for 23 pictures some shards are empty, which must not upset the sum.
    std::multiset<std::string> seen;
    for (int k = 0; k < count; ++k)
      for (const TConvertJob& job : ShardJobs(plan, TShard{k, count, false})) seen.insert(job.Input);
    EXPECT_EQ(seen, std::multiset<std::string>(o.Inputs.begin(), o.Inputs.end())) << count;
  }
  // Shards deal the list out in turn and not in blocks: shard 1 of 4 takes places 1, 5, 9, 13, 17
  // and 21, six jobs, the second of which is 5.bmp.
  const std::vector<TConvertJob> second = ShardJobs(plan, TShard{1, 4, false});
  ASSERT_EQ(second.size(), 6u);
  EXPECT_EQ(second[1].Input, "/p/5.bmp");
}

TEST(InputList, LinesOrNulSeparatedNames) {
  // Empty lines are dropped, spaces inside a name stay, and the last name counts without a newline
  // after it.
  EXPECT_EQ(SplitInputList("a.jpg\nb c.png\n\nlast", false), (std::vector<std::string>{"a.jpg", "b c.png", "last"}));
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of the literal; passed as a plain C string, the text would end
  // at its first NUL. Here a newline is part of a name, a leading space is kept, and the empty
  // name between the two closing NULs is dropped.
  EXPECT_EQ(SplitInputList("new\nline.jpg\0 space .png\0\0"sv, true),
            (std::vector<std::string>{"new\nline.jpg", " space .png"}));
  EXPECT_EQ(SplitInputList("", true), std::vector<std::string>{});
}

TEST(ConvertReport, OneJsonObjectALine) {
  TConvertJob job{"dir/a \"b\".jpg", "dir/a \"b\".gif", {}};
  job.Width = 40;
  job.Height = 30;
  job.Bytes = 1234;
  job.Milliseconds = 17;
  // Quotes in names are escaped, and an empty error text is written as null, not as an empty
  // string.
  EXPECT_EQ(ReportLine(job, TReportStatus::Converted, ""),
            R"({"input":"dir/a \"b\".jpg","output":"dir/a \"b\".gif","status":"converted","error":null,)"
            R"("width":40,"height":30,"bytes":1234,"milliseconds":17})"
            "\n");
  // Names with newlines, control bytes and bytes that are not UTF-8 still make one valid line.
  TConvertJob odd{"caf\xC3\xA9\n\x01\xFF.jpg", "x.gif", {}};
  EXPECT_EQ(ReportLine(odd, TReportStatus::Failed, "tab\there"),
            R"({"input":"caf)" "\xC3\xA9" R"(\n\u0001)" "\xEF\xBF\xBD" R"(.jpg","output":"x.gif","status":"failed",)"
            R"("error":"tab\there","width":null,"height":null,"bytes":0,"milliseconds":0})"
            "\n");
}
