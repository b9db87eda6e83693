// colvarin-convert over lists of files: shards, resumed runs, the report, and
// names that collide.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cli/ManyPictures.h"
#include "support/ConverterRun.h"
#include "support/TestSupport.h"

extern char** environ;

namespace colvarin {
namespace {

namespace fs = std::filesystem;

// The GIFs of one plain run over the same pictures: what every other way must give.
std::map<std::string, std::vector<uint8_t>> Reference(const test::TempDir& Dir, const std::string& List) {
  const test::ConverterRun run = test::RunConverter("-q --files-from " + List + " -d " + Dir.File("reference"));
  EXPECT_EQ(run.Status, 0) << run.Err;
  return test::GifsIn(Dir.File("reference"));
}

TEST(ConvertMany, NulSeparatedNamesMayHoldSpacesAndNewlines) {
  test::TempDir dir;
  const std::vector<std::string> made = test::MakePictures(dir.File("in"), 3, 12, 8);
  const std::vector<std::string> odd = {dir.File("in/two words.bmp"), dir.File("in/new\nline.bmp"),
                                        dir.File("in/ lead.bmp")};
  for (size_t i = 0; i < odd.size(); ++i) fs::rename(made[i], odd[i]);
  test::WriteList(dir.File("list"), odd, true);
  // From a file and from standard input, with one more input on the command line.
  fs::copy_file(odd[0], dir.File("extra.bmp"));
  const test::ConverterRun fromFile =
      test::RunConverter("-q -0 --files-from " + dir.File("list") + " -d " + dir.File("a") + " " + dir.File("extra.bmp"));
  ASSERT_EQ(fromFile.Status, 0) << fromFile.Err;
  const test::ConverterRun fromStdin = test::RunConverter("-q --null --files-from - -d " + dir.File("b"), dir.File("list"));
  ASSERT_EQ(fromStdin.Status, 0) << fromStdin.Err;
  const auto a = test::GifsIn(dir.File("a")), b = test::GifsIn(dir.File("b"));
  EXPECT_THAT(a, testing::SizeIs(4));
  for (const char* name : {"two words.gif", "new\nline.gif", " lead.gif"}) {
    EXPECT_TRUE(a.count(name)) << name;
    EXPECT_EQ(a.at(name), b.at(name)) << name;
  }
  EXPECT_EQ(a.at("extra.gif"), a.at("two words.gif"));
}

// With a list, --animate keeps each GIF's frames in its own output, as the list
// may be shared out; pictures on the command line would make one animation.
TEST(ConvertMany, AListWithAnimateConvertsEachFileOnItsOwn) {
  test::TempDir dir;
  test::WriteList(dir.File("list"), test::MakePictures(dir.File("in"), 3, 8, 8));
  const test::ConverterRun run =
      test::RunConverter("-q --animate --files-from " + dir.File("list") + " -d " + dir.File("out"));
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(test::GifsIn(dir.File("out")),
              testing::ElementsAre(testing::Key("0.gif"), testing::Key("1.gif"), testing::Key("2.gif")));

  // One animation of the command line's pictures cannot be shared out or reported file by file.
  for (const char* option : {"--shard 0/2", "--skip-existing", "--report r.jsonl"}) {
    const test::ConverterRun refused = test::RunConverter("-q --animate " + std::string(option) + " -o " +
                                                          dir.File("anim.gif") + " " + dir.File("in/0.bmp") + " " +
                                                          dir.File("in/1.bmp"));
    EXPECT_EQ(refused.Status, 2) << option;
    EXPECT_THAT(refused.Err, testing::HasSubstr("--shard, --skip-existing and --report work file by file")) << option;
  }
  EXPECT_FALSE(fs::exists(dir.File("anim.gif")));
  EXPECT_FALSE(fs::exists("r.jsonl"));
}

// Two inputs that would write one GIF stop the run before anything is written,
// in every shard alike, also in one that holds neither of the two.
TEST(ConvertMany, CollidingOutputsAreRefusedBeforeAnyWork) {
  test::TempDir dir;
  std::vector<std::string> names = test::MakePictures(dir.File("in"), 4, 8, 8);
  fs::copy_file(names[1], dir.File("in/3.png"));  // 3.png and 3.bmp both give 3.gif
  names.push_back(dir.File("in/3.png"));
  test::WriteList(dir.File("list"), names);
  for (const char* shard : {"0/1", "0/2", "1/2", "2/5"}) {
    SCOPED_TRACE(shard);
    const test::ConverterRun run = test::RunConverter(std::string("-q --files-from ") + dir.File("list") + " --shard " +
                                                      shard + " --report " + dir.File("report") + " -d " + dir.File("out"));
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "colvarin-convert: " + names[4] + ": its GIF " + dir.File("out/3.gif") +
                           " is already the output of " + names[3] +
                           "\ncolvarin-convert: nothing converted: two inputs would write the same GIF\n");
    EXPECT_FALSE(fs::exists(dir.File("out")) && !fs::is_empty(dir.File("out")));
    EXPECT_EQ(test::FileText(dir.File("report")), "");
  }
}

// Shards run side by side, and by GNU parallel, give the one-machine run's files.
TEST(ConvertMany, ShardsSideBySideGiveTheSameFiles) {
  test::TempDir dir;
  test::WriteList(dir.File("list"), test::MakePictures(dir.File("in"), 12, 16, 12));
  const auto reference = Reference(dir, dir.File("list"));
  ASSERT_THAT(reference, testing::SizeIs(12));
  const std::string shard = std::string(COLVARIN_CONVERT) + " -q -j 1 --files-from " + dir.File("list") +
                            " --report " + dir.File("report") + " -d " + dir.File("sides") + " --shard ";
  ASSERT_EQ(test::Run(shard + "0/2 & " + shard + "1/2 & wait"), 0);
  EXPECT_EQ(test::GifsIn(dir.File("sides")), reference);
  const test::Report report = test::ReadReport(dir.File("report"));
  ASSERT_TRUE(report.Valid) << report.Problem;
  EXPECT_EQ(report.Lines, 12);
  for (const auto& [input, status] : report.Status) EXPECT_EQ(status, "converted") << input;

  COLVARIN_NEED_ORACLES("parallel");
  // Two job slots on the local "host" (":"), each given its shard number.
  ASSERT_EQ(test::Run("parallel --will-cite -S 2/: " + std::string(COLVARIN_CONVERT) + " -q -j 1 --files-from " +
                      dir.File("list") + " -d " + dir.File("parallel") + " --shard {}/2 ::: 0 1"),
            0);
  EXPECT_EQ(test::GifsIn(dir.File("parallel")), reference);
}

TEST(ConvertMany, SkipExistingRedoesExactlyTheDeletedGifs) {
  test::TempDir dir;
  test::WriteList(dir.File("list"), test::MakePictures(dir.File("in"), 10, 16, 12));
  const std::string args = "-q --files-from " + dir.File("list") + " -d " + dir.File("out") + " --skip-existing";
  ASSERT_EQ(test::RunConverter(args).Status, 0);
  const auto first = test::GifsIn(dir.File("out"));
  ASSERT_THAT(first, testing::SizeIs(10));
  std::map<std::string, fs::file_time_type> kept;
  for (const auto& [name, bytes] : first) kept[name] = fs::last_write_time(dir.File("out/" + name));
  for (const char* name : {"2.gif", "5.gif", "9.gif"}) {
    fs::remove(dir.File(std::string("out/") + name));
    kept.erase(name);
  }
  // An input changed after its GIF was made is converted again too.
  fs::last_write_time(dir.File("in/7.bmp"), fs::file_time_type::clock::now() + std::chrono::hours(1));
  kept.erase("7.gif");

  const test::ConverterRun again = test::RunConverter(args + " --report " + dir.File("report"));
  ASSERT_EQ(again.Status, 0) << again.Err;
  EXPECT_EQ(test::GifsIn(dir.File("out")), first);
  for (const auto& [name, time] : kept) EXPECT_EQ(fs::last_write_time(dir.File("out/" + name)), time) << name;
  const test::Report report = test::ReadReport(dir.File("report"));
  ASSERT_TRUE(report.Valid) << report.Problem;
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 10; ++i) expected[dir.File("in/" + std::to_string(i) + ".bmp")] = "skipped";
  for (const int i : {2, 5, 7, 9}) expected[dir.File("in/" + std::to_string(i) + ".bmp")] = "converted";
  EXPECT_EQ(report.Status, expected);
  EXPECT_EQ(report.Lines, 10);
}

// Killed in the middle, a run leaves complete GIFs only (no truncated one under a
// final name, no temporary), and the next run with --skip-existing completes the set.
TEST(ConvertMany, AKilledRunLeavesOnlyWholeGifsAndResumes) {
  test::TempDir dir;
  test::WriteList(dir.File("list"), test::MakePictures(dir.File("in"), 40, 160, 120));
  const auto reference = Reference(dir, dir.File("list"));
  ASSERT_THAT(reference, testing::SizeIs(40));
  fs::create_directories(dir.File("out"));

  const std::string list = dir.File("list"), out = dir.File("out");
  std::vector<std::string> words = {COLVARIN_CONVERT, "-q", "-j", "2", "--files-from", list, "-d", out};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  size_t done = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    done = static_cast<size_t>(std::distance(fs::directory_iterator(out), fs::directory_iterator()));
    if (done >= 3) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed; " << done << " files";

  const auto left = test::GifsIn(out);
  EXPECT_LT(left.size(), reference.size());
  for (const auto& [name, bytes] : left) EXPECT_EQ(bytes, reference.at(name)) << name << " is not whole";
  for (const auto& entry : fs::directory_iterator(out))
    EXPECT_EQ(entry.path().extension(), ".gif") << entry.path() << " was left behind";

  const test::ConverterRun resumed = test::RunConverter("-q --files-from " + list + " -d " + out + " --skip-existing");
  ASSERT_EQ(resumed.Status, 0) << resumed.Err;
  EXPECT_EQ(test::GifsIn(out), reference);
}

}  // namespace
}  // namespace colvarin
