/*
 * Carries the parsed options over to the batch code that plans and runs the conversions, and picks
 * which planned jobs this process takes.
 */
#include "cli/ConvertRun.h"

#include <sys/stat.h>

namespace colvarin {

TFileConversion FileConversionOf(const TConvertOptions& Options) {
  TFileConversion settings;
  settings.Reader = TReaderChoice::ExtensionTable;
  settings.ScalePercent = Options.ScalePercent;
  settings.Brightness = Options.Brightness;
  settings.Contrast = Options.Contrast;
  settings.Saturation = Options.Saturation;
  settings.Conversion = Options.Conversion;
  return settings;
}

std::vector<TConvertJob> PlanConvertJobs(const TConvertOptions& Options) {
  return PlanConvertJobs(Options.Inputs, Options.OutputDir, Options.Output);
}

// Shares by position in the full plan, so cooperating processes need the same inputs in the same
// order; dropping jobs beforehand would shift the positions.
std::vector<TConvertJob> ShardJobs(std::vector<TConvertJob> Plan, const TShard& Shard) {
  std::vector<TConvertJob> share;
  for (size_t i = 0; i < Plan.size(); ++i)
    if (InShard(i, Shard)) share.push_back(std::move(Plan[i]));
  return share;
}

// Equal times do not count as newer, so such a file is converted again. A missing input or output
// also gives false.
bool UpToDate(const TConvertJob& Job) {
  struct stat input {}, output {};
  if (::stat(Job.Input.c_str(), &input) != 0 || ::stat(Job.Output.c_str(), &output) != 0) return false;
  if (!S_ISREG(output.st_mode)) return false;
  const auto newer = [](const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
  };
  return newer(output.st_mtim, input.st_mtim);
}

int RunConvertJobs(std::vector<TConvertJob>& Jobs, const TConvertOptions& Options,
                   const std::function<void(const TConvertJob&, int Finished)>& Done) {
  TRunEvents events;
  // Capturing Done by reference is enough, as events lives only for this call.
  if (Done)
    events.Done = [&Done](const TConvertJob& Job, int Finished) {
      Done(Job, Finished);
      return true;
    };
  return RunConvertJobs(Jobs, FileConversionOf(Options), Options.Jobs, events);
}

}  // namespace colvarin
