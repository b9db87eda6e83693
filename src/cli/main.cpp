// colvarin-convert: converts pictures to GIF files from the command line.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/ConvertOptions.h"
#include "cli/ConvertRun.h"
#include "cli/FailureMessage.h"
#include "core/PictureRegistration.h"
#include "platform/LargeBufferRelease.h"
#include "render/MetafilePlayer.h"
#include "render/RenderApplication.h"

using namespace colvarin;

int main(int argc, char** argv) {
  ReturnLargeBuffersWhenFreed();
  const TParsedOptions parsed = ParseConvertOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Error.empty()) {
    std::cerr << "colvarin-convert: " << parsed.Error << "\nTry 'colvarin-convert --help'.\n";
    return 2;
  }
  const TConvertOptions& options = parsed.Options;
  if (options.Help) {
    std::cout << ConvertUsage();
    return 0;
  }
  if (options.Version) {
    std::cout << "colvarin-convert 1.2\n";
    return 0;
  }
  // Metafiles are drawn with Qt, offscreen: no display is needed.
  TRenderApplication renderer(argc, argv);
  RegisterPictureClasses();
  InstallMetafilePlayer();
  if (!options.OutputDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.OutputDir, error);
    if (error) {
      std::cerr << "colvarin-convert: cannot create the folder " << options.OutputDir << ": " << error.message() << "\n";
      return 1;
    }
  }
  std::vector<TConvertJob> jobs = PlanConvertJobs(options);
  if (jobs.size() > 1) KeepLargeBuffersForReuse();
  const bool progress = !options.Quiet && ::isatty(STDERR_FILENO);
  const int total = static_cast<int>(jobs.size());
  const int failures = RunConvertJobs(jobs, options, [&](const TConvertJob& job, int finished) {
    if (progress) std::fprintf(stderr, "\r\033[K[%d/%d] %s", finished, total, job.Input.c_str());
    if (!job.Error.empty()) {
      if (progress) std::fputs("\r\033[K", stderr);
      std::fprintf(stderr, "colvarin-convert: %s: %s\n", job.Input.c_str(),
                   ConvertFailureMessage(job, options.ScalePercent).c_str());
    }
  });
  if (progress) std::fprintf(stderr, "\r\033[K%d of %d converted\n", total - failures, total);
  return failures == 0 ? 0 : 1;
}
