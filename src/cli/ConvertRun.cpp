/*
 * Fills in the settings, the job list and the finished-file callback that the folder-run code
 * expects from the command line's options. The run itself, Options.Jobs files at a time, happens
 * in the folder-run code's own RunConvertJobs overload.
 */
#include "cli/ConvertRun.h"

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

int RunConvertJobs(std::vector<TConvertJob>& Jobs, const TConvertOptions& Options,
                   const std::function<void(const TConvertJob&, int Finished)>& Done) {
  // An empty Done leaves events.Done unset; otherwise the wrapper passes each call on and returns
  // true.
  TRunEvents events;
  if (Done)
    events.Done = [&Done](const TConvertJob& Job, int Finished) {
      Done(Job, Finished);
      return true;
    };
  return RunConvertJobs(Jobs, FileConversionOf(Options), Options.Jobs, events);
}

}  // namespace colvarin
