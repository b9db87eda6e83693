// Converting picture files to GIF files, one file or several at a time: the
// planning of the batch window's and colvarin-convert's runs, and the workers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/CoreShare.h"
#include "batch/PictureConversion.h"

namespace colvarin {

enum class TJobOutcome {
  NotRun,          // planned only, or the run stopped before it
  Converted,       // the GIF is written
  InvalidPicture,  // the reader does not take the file as a picture; nothing written
  Failed,          // any other error; nothing written
};

struct TConvertJob {
  std::string Input;
  std::string Output;
  std::string Error;  // set when the job cannot run or failed
  TJobOutcome Outcome = TJobOutcome::NotRun;
  // The plan refused it: an input before it in the list writes the same GIF.
  bool OutputTaken = false;
  // When a system call failed: its errno and the file it concerned.
  int SystemError = 0;
  std::string FailedFile{};
  // What was written, once converted, and how long the file took from its start.
  int Width = 0;
  int Height = 0;
  int64_t Bytes = 0;
  int64_t Milliseconds = 0;
  // What a size limit made the conversion choose.
  std::optional<TSizeChoice> Fitted{};
};

// Output names for every input: beside it (the extension becomes .gif), into
// OutputDir, or Output for a single input ("-" stands for standard input and
// output, never a file). An output that would replace its own input or another
// job's output is refused with a reason in Error (and OutputTaken for the
// latter); the plan depends on the whole list only, so processes that share a
// list out refuse the same jobs.
std::vector<TConvertJob> PlanConvertJobs(const std::vector<std::string>& Inputs, const std::string& OutputDir,
                                         const std::string& Output);

// The batch window's jobs: every file of Source (folders are passed over) whose
// name ends in a picture kind, in name order, each written to Destination as
// its name without extension and dots followed by ".gif".
std::vector<TConvertJob> PlanFolderJobs(const std::string& Source, const std::string& Destination);

struct TRunEvents {
  // A file is about to be read.
  std::function<void(const TConvertJob&, size_t Index)> Started;
  // A file is done (its Outcome and Error are set); Finished counts the files
  // done so far. Returning false ends the run before any further file starts;
  // with several workers, a worker may have started its next file already while
  // the last one was written, and that file is finished.
  std::function<bool(const TConvertJob&, int Finished)> Done;
};

// Runs every job whose Error is empty, Workers at a time (0: one per core).
// Events come one at a time; with one worker everything, events included, runs
// in the calling thread. Returns the number of jobs that did not convert
// among those that ran or were refused by the plan.
int RunConvertJobs(std::vector<TConvertJob>& Jobs, const TFileConversion& Settings, int Workers,
                   const TRunEvents& Events);

}  // namespace colvarin
