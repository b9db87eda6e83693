// A real Slurm job array of four tasks shares a list of 40 pictures out with
// --shard: every picture converted exactly once, the same bytes as one machine
// gives, one valid JSON line per picture in the report they share.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/ManyPictures.h"
#include "cli/SlurmNode.h"
#include "support/ConverterRun.h"
#include "support/TestSupport.h"

namespace colvarin {
namespace {

TEST(SlurmArray, FourTasksConvertEveryPictureOnceAsOneMachineDoes) {
  std::string missing;
  if (!test::SlurmAvailable(missing)) {
    // Where the oracles are required, a skip would hide that the test never ran, so a missing
    // Slurm is a failure there.
    if (test::OraclesRequired()) GTEST_FAIL() << "COLVARIN_REQUIRE_ORACLES is set but Slurm cannot run: " << missing;
    GTEST_SKIP() << "Slurm cannot run here: " << missing;
  }
  test::TempDir dir;
  // Lets other accounts enter and read the folder, while writing stays with the owner.
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
  const std::vector<std::string> pictures = test::MakePictures(dir.File("in"), 40, 24, 16);
  test::WriteList(dir.File("list"), pictures);
  // The reference: the same list converted by one process without a shard.
  const test::ConverterRun one = test::RunConverter("-q --files-from " + dir.File("list") + " -d " + dir.File("one"));
  ASSERT_EQ(one.Status, 0) << one.Err;

  const std::string script = dir.File("task.sh");
  // The shell of each task expands the index, so task 2 runs with --shard 2/4; the 4 must match
  // the array 0-3 submitted below. With exec the converter's exit status becomes that of the task.
  // The stream is a temporary, closed at the end of this statement, so the script is complete
  // before it is submitted.
  std::ofstream(script) << "#!/bin/sh\nexec " << COLVARIN_CONVERT << " -q -j 1 --files-from " << dir.File("list")
                        << " --shard \"$SLURM_ARRAY_TASK_ID/4\" --report " << dir.File("report.jsonl") << " -d "
                        << dir.File("array") << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  const test::SlurmNode node(dir.File("slurm"));
  ASSERT_TRUE(node.Ready()) << node.Error() << "\n" << node.Logs();
  // With --wait the submission returns only when the whole array has ended, with a failing task
  // showing in its status, so the files can be read straight after.
  ASSERT_EQ(node.Submit("--wait --array=0-3 --output='" + dir.File("task-%a.log") + "' --chdir='" + dir.Path().string() +
                        "' '" + script + "'"),
            0)
      << node.Logs();

  EXPECT_EQ(test::GifsIn(dir.File("array")), test::GifsIn(dir.File("one")));
  // Two empty folders would also compare equal, so the number is checked on its own.
  EXPECT_THAT(test::GifsIn(dir.File("array")), testing::SizeIs(40));
  const test::Report report = test::ReadReport(dir.File("report.jsonl"));
  ASSERT_TRUE(report.Valid) << report.Problem;
  // The map below holds one entry per picture and could not show a picture reported twice; the
  // line count does.
  EXPECT_EQ(report.Lines, 40);
  std::map<std::string, std::string> expected;
  for (const std::string& picture : pictures) expected[picture] = "converted";
  EXPECT_EQ(report.Status, expected);
  // Slurm puts both output streams of a task in its log, so an empty log means that the quiet run
  // printed no message.
  for (int task = 0; task < 4; ++task)
    EXPECT_EQ(test::FileText(dir.File("task-" + std::to_string(task) + ".log")), "") << "task " << task;
}

}  // namespace
}  // namespace colvarin
