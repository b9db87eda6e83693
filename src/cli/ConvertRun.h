// Converting the files of one colvarin-convert command.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/ConvertOptions.h"

namespace colvarin {

struct TConvertJob {
  std::string Input;
  std::string Output;
  std::string Error;  // set when the job cannot run or failed
};

// Output names for every input: beside it, into the output folder, or -o. An
// output that would replace its own input or another job's output is refused.
std::vector<TConvertJob> PlanConvertJobs(const TConvertOptions& Options);

// Reads, scales, adjusts, converts and saves one file; raises on failure.
void ConvertFile(const TConvertJob& Job, const TConvertOptions& Options, int AdjusterThreads);

// Runs every planned job, Options.Jobs at a time; Done is called (from any
// thread, one call at a time) after each file. Returns the number of failures.
int RunConvertJobs(std::vector<TConvertJob>& Jobs, const TConvertOptions& Options,
                   const std::function<void(const TConvertJob&, int Finished)>& Done);

}  // namespace colvarin
