// The folder run shared by the batch window and colvarin-convert: which files
// it takes, the names it writes, what a bad file does to the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "batch/BatchNames.h"
#include "batch/FolderRun.h"
#include "batch/PictureKind.h"
#include "gif/GIFImage.h"
#include "platform/Canvas.h"
#include "support/TestSupport.h"

using namespace colvarin;
namespace fs = std::filesystem;

namespace {

// Writes a 24-bit picture with a varied pattern. The casts wrap the colours on purpose-sized
// pictures, as x = 29 gives 261 and so 5, which keeps the colours changing over any width.
void WriteBitmap(const std::string& FileName, int W, int H) {
  TBitmap b(W, H, pf24bit);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b.SetPixel(x, y, RGB(static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 13), 90));
  b.SaveToFile(FileName);
}

// Loads the written file again, so the size comes from the GIF itself and not from the job that
// made it.
std::pair<int, int> GIFSize(const std::string& FileName) {
  TGIFImage gif;
  gif.LoadFromFile(FileName);
  return {gif.Width(), gif.Height()};
}

// Settings that choose the reader by the name ending, with the scale in percent and the other
// fields at their defaults.
TFileConversion ByNameEnding(int Scale = 100) {
  TFileConversion settings;
  settings.Reader = TReaderChoice::NameEnding;
  settings.ScalePercent = Scale;
  return settings;
}

// The bare file names in job order, so a test can check the selection and the order in one
// comparison.
std::vector<std::string> Inputs(const std::vector<TConvertJob>& Jobs) {
  std::vector<std::string> names;
  for (const TConvertJob& job : Jobs) names.push_back(fs::path(job.Input).filename().string());
  return names;
}

}  // namespace

// The four characters include the dot and their case doesn't matter. So "photo.jpeg" ends in
// "jpeg" and has no kind, "abmp" fails for want of a dot, and ".jpg" alone is enough.
TEST(BatchNames, PictureKindsByTheLastFourCharacters) {
  struct Case {
    const char* name;
    std::optional<TPictureKind> kind;
  } cases[] = {
      {"a.bmp", pkBitmap}, {"A.JPG", pkJPEG}, {"x.Gif", pkGIF},     {"p.png", pkPNG},   {"IMG.001.PCX", pkPCX},
      {"t.tga", pkTarga},  {".jpg", pkJPEG},  {"photo.jpeg", {}},   {"scan.tif", {}},   {"jpg", {}},
      {"", {}},            {"x.jp", {}},      {"notes.bmp.txt", {}}, {"abmp", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureKindOf(c.name), c.kind) << c.name;
}

// The last extension goes and then the remaining dots: "IMG.001.JPG" loses ".JPG" and becomes
// "IMG001". A name without a dot gives an empty string, not the name itself.
TEST(BatchNames, StripExtensionDropsEveryDot) {
  struct Case {
    const char* name;
    const char* stripped;
  } cases[] = {{"photo.jpg", "photo"}, {"my.photo.jpg", "myphoto"}, {"IMG.001.JPG", "IMG001"},
               {"noext", ""},          {".jpg", ""},                {"a..b.png", "ab"}};
  for (const Case& c : cases) EXPECT_EQ(StripExtension(c.name), c.stripped) << c.name;
}

// A run of separators becomes one, except at the very start, where two are kept: "///x" becomes
// "//x".
TEST(BatchNames, FixPathCollapsesSeparatorsButKeepsANetworkPrefix) {
  struct Case {
    const char* path;
    const char* fixed;
  } cases[] = {{"/pictures//a.jpg", "/pictures/a.jpg"}, {"/a///b////c", "/a/b/c"}, {"//server//share/x", "//server/share/x"},
               {"///x", "//x"},                         {"rel//x", "rel/x"},       {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(FixPath(c.path), c.fixed) << c.path;
}

TEST(FolderRun, PlansEveryPictureFileOfTheFolderAndNoFolder) {
  test::TempDir dir;
  // One byte is no valid picture of any kind; planning goes by the names alone and leaves the
  // contents to the run.
  for (const char* name : {"b.bmp", "IMG.001.JPG", "photo.jpeg", "notes.txt", "a.png", "c.tga"})
    test::WriteBytes(dir.File(name), {1});
  // A folder whose name looks like a picture is passed over, not read as a file.
  fs::create_directory(dir.File("folder.jpg"));
  const std::vector<TConvertJob> jobs = PlanFolderJobs(dir.Path().string() + "/", dir.File("out"));
  EXPECT_EQ(Inputs(jobs), (std::vector<std::string>{"IMG.001.JPG", "a.png", "b.bmp", "c.tga"}));
  ASSERT_EQ(jobs.size(), 4u);
  // The doubled separator of "folder/" + "/" + name is collapsed.
  EXPECT_EQ(jobs[0].Input, dir.File("IMG.001.JPG"));
  EXPECT_EQ(jobs[0].Output, dir.File("out/IMG001.gif"));
  EXPECT_EQ(jobs[3].Output, dir.File("out/c.gif"));
  // A missing folder is an error, not an empty list of jobs.
  EXPECT_THROW(PlanFolderJobs(dir.File("missing"), dir.File("out")), EFOpenError);
}

TEST(FolderRun, ScalesEveryFileWithTheBoxFilter) {
  test::TempDir dir;
  WriteBitmap(dir.File("a.bmp"), 200, 100);
  struct Case {
    int scale;
    // 33 percent of 200 x 100 is 66 x 33, and a scale of 0 still leaves one pixel in each
    // direction.
    std::pair<int, int> size;
  } cases[] = {{100, {200, 100}}, {50, {100, 50}}, {0, {1, 1}}, {33, {66, 33}}};
  for (const Case& c : cases) {
    std::vector<TConvertJob> jobs = PlanFolderJobs(dir.Path().string(), dir.File("out"));
    // From the second case on the folder exists already; create_directory then just returns false,
    // and the run writes over the earlier a.gif.
    fs::create_directory(dir.File("out"));
    // The result counts the files that were not converted, whether invalid or failed, so 0 means
    // that all went well.
    EXPECT_EQ(RunConvertJobs(jobs, ByNameEnding(c.scale), 1, {}), 0) << c.scale;
    EXPECT_EQ(jobs[0].Outcome, TJobOutcome::Converted);
    EXPECT_EQ(GIFSize(dir.File("out/a.gif")), c.size) << c.scale;
  }
}

TEST(FolderRun, AnInvalidPictureIsSkippedAndKeepsAnEarlierResult) {
  test::TempDir dir;
  WriteBitmap(dir.File("a.bmp"), 8, 8);
  WriteBitmap(dir.File("b.bmp"), 8, 8);
  WriteBitmap(dir.File("c.bmp"), 8, 8);
  fs::create_directory(dir.File("out"));
  std::vector<TConvertJob> jobs = PlanFolderJobs(dir.Path().string(), dir.File("out"));
  // The first run has to succeed, since its b.gif is the earlier result that the second run must
  // keep.
  ASSERT_EQ(RunConvertJobs(jobs, ByNameEnding(50), 1, {}), 0);
  const std::vector<uint8_t> good = test::ReadBytes(dir.File("out/b.gif"));
  // b.bmp is damaged now: the second run reports it and goes on to c.bmp.
  test::WriteBytes(dir.File("b.bmp"), {'B', 'M', 0, 0});
  std::vector<std::string> done;
  TRunEvents events;
  // Returning true lets the run go on. The damaged file must be reported here as well, in its turn
  // between the two good ones.
  events.Done = [&](const TConvertJob& Job, int) {
    done.push_back(fs::path(Job.Input).filename().string());
    return true;
  };
  // Planned again so that the outcomes of the first run are not carried into the checks of the
  // second.
  jobs = PlanFolderJobs(dir.Path().string(), dir.File("out"));
  EXPECT_EQ(RunConvertJobs(jobs, ByNameEnding(50), 1, events), 1);
  EXPECT_EQ(done, (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
  EXPECT_EQ(jobs[1].Outcome, TJobOutcome::InvalidPicture);
  EXPECT_EQ(jobs[1].Error, SInvalidBitmap);
  EXPECT_EQ(jobs[2].Outcome, TJobOutcome::Converted);
  // Same bytes as before: the failed conversion neither emptied nor replaced the file.
  EXPECT_EQ(test::ReadBytes(dir.File("out/b.gif")), good);
}

TEST(FolderRun, OtherErrorsAreFailuresAndAnEmptyTargaIsNotWritten) {
  test::TempDir dir;
  // A PNG signature and nothing more: the PNG reader's own error, not an invalid picture.
  test::WriteBytes(dir.File("a.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  // A Targa header of a picture without pixels: its reader gives an empty picture.
  test::WriteBytes(dir.File("b.tga"), std::vector<uint8_t>(18, 0));
  fs::create_directory(dir.File("out"));
  std::vector<TConvertJob> jobs = PlanFolderJobs(dir.Path().string(), dir.File("out"));
  // Both kinds of trouble count towards the result, although their outcomes differ: Failed for the
  // reader's own error and InvalidPicture for the empty Targa.
  EXPECT_EQ(RunConvertJobs(jobs, ByNameEnding(), 1, {}), 2);
  EXPECT_EQ(jobs[0].Outcome, TJobOutcome::Failed);
  EXPECT_FALSE(jobs[0].Error.empty());
  EXPECT_EQ(jobs[1].Outcome, TJobOutcome::InvalidPicture);
  EXPECT_FALSE(fs::exists(dir.File("out/a.gif")));
  EXPECT_FALSE(fs::exists(dir.File("out/b.gif")));
}

// The batch window's help and the README state this table: which damaged files
// are skipped with a message and which end the run.
TEST(FolderRun, ADamagedFileIsSkippedOrEndsTheRunByItsKind) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    TJobOutcome Outcome;
  } cases[] = {
      {"bitmap.bmp", {'B', 'M', 0, 0}, TJobOutcome::InvalidPicture},
      {"photo.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'}, TJobOutcome::InvalidPicture},
      {"anim.gif", {'G', 'I', 'F', '8', '9', 'a', 4, 0}, TJobOutcome::InvalidPicture},
      {"image.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'}, TJobOutcome::Failed},
      // Manufacturer 10, version 5, run-length, 8 bits, then the header stops.
      {"paint.pcx", {10, 5, 1, 8, 0, 0, 0, 0, 9, 0, 9, 0}, TJobOutcome::Failed},
      // An uncompressed 24-bit 4 x 4 Targa whose pixels stop after the first row.
      {"cut.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 24, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3},
       TJobOutcome::Converted},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::WriteBytes(dir.File(c.Name), c.Bytes);
    fs::create_directory(dir.File("out"));
    std::vector<TConvertJob> jobs = PlanFolderJobs(dir.Path().string(), dir.File("out"));
    ASSERT_EQ(jobs.size(), 1u) << c.Name;
    RunConvertJobs(jobs, ByNameEnding(), 1, {});
    EXPECT_EQ(jobs[0].Outcome, c.Outcome) << c.Name << ": " << jobs[0].Error;
  }
}

TEST(FolderRun, DoneReturningFalseStopsBeforeTheNextFile) {
  test::TempDir dir;
  // Nine files are more than the six that three workers may start, so some must be left over for
  // the NotRun check.
  const std::vector<std::string> names = {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp", "g.bmp", "h.bmp", "i.bmp"};
  for (const std::string& name : names) WriteBitmap(dir.File(name), 4, 4);
  // Each worker count writes to its own folder, so files from the first pass can't disturb the
  // check of the second.
  for (int workers : {1, 3}) {
    std::vector<TConvertJob> jobs = PlanFolderJobs(dir.Path().string(), dir.File("out" + std::to_string(workers)));
    fs::create_directory(dir.File("out" + std::to_string(workers)));
    std::vector<size_t> started;
    TRunEvents events;
    // The vector has no lock of its own, so this relies on the run not calling Started from two
    // workers at once.
    events.Started = [&](const TConvertJob&, size_t Index) { started.push_back(Index); };
    // The first finished file makes this 1 < 1, which is false and asks for the stop at once.
    events.Done = [](const TConvertJob&, int Finished) { return Finished < 1; };
    RunConvertJobs(jobs, ByNameEnding(), workers, events);
    // Files already started are finished, and a worker may have started its next file
    // while it wrote the last one; none starts after the stop.
    EXPECT_LE(started.size(), static_cast<size_t>(2 * workers)) << workers;
    for (size_t i = 0; i < jobs.size(); ++i) {
      if (std::find(started.begin(), started.end(), i) == started.end()) {
        EXPECT_EQ(jobs[i].Outcome, TJobOutcome::NotRun) << workers << " " << i;
      }
    }
    // Only a single worker gives an exact answer: the stop comes before it can take a second file.
    // With three, the number started depends on timing, and only the bound above holds.
    if (workers == 1) {
      EXPECT_EQ(started, (std::vector<size_t>{0}));
      EXPECT_FALSE(fs::exists(dir.File("out1/b.gif")));
    }
  }
}
