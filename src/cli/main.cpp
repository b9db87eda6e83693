// colvarin-convert: converts pictures to GIF files from the command line.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "cli/AnimateRun.h"
#include "cli/ConvertOptions.h"
#include "cli/ConvertReport.h"
#include "cli/ConvertRun.h"
#include "cli/FailureMessage.h"
#include "cli/InputList.h"
#include "cli/MetafileModule.h"
#include "core/PictureRegistration.h"
#include "platform/Exceptions.h"
#include "platform/LargeBufferRelease.h"

using namespace colvarin;

namespace {

int UsageError(const std::string& Error) {
  std::cerr << "colvarin-convert: " << Error << "\nTry 'colvarin-convert --help'.\n";
  return 2;
}

// The exception's message, with the system's reason in brackets when it carries a nonzero error
// number.
std::string Described(const Exception& E) {
  if (E.SystemError() == 0) return E.Message();
  return E.Message() + " (" + std::generic_category().message(E.SystemError()) + ")";
}

}  // namespace

// Settles everything that can refuse the run first, then plans, shards, filters and converts.
// Outside an animation, status 2 means nothing was converted because of the options, the list, the
// report file or colliding outputs; 1 means the output folder, a conversion or a report write
// failed.
int main(int argc, char** argv) {
  ReturnLargeBuffersWhenFreed();
  const TParsedOptions parsed = ParseConvertOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Error.empty()) return UsageError(parsed.Error);
  TConvertOptions options = parsed.Options;
  if (options.Help) {
    std::cout << ConvertUsage();
    return 0;
  }
  if (options.Version) {
    std::cout << "colvarin-convert 1.2\n";
    return 0;
  }
  // Listed names go after those on the command line. Shards are dealt out by position, so every
  // shard needs the same names in the same order.
  if (!options.FilesFrom.empty()) {
    try {
      for (std::string& name : SplitInputList(ReadInputList(options.FilesFrom), options.NullSeparated))
        options.Inputs.push_back(std::move(name));
    } catch (const Exception& e) {
      std::cerr << "colvarin-convert: --files-from " << options.FilesFrom << ": " << Described(e) << "\n";
      return 2;
    }
  }
  if (const std::string error = ResolveShard(options.Shard, [](const char* name) { return std::getenv(name); });
      !error.empty())
    return UsageError(error);
  // A list is shared out file by file: its GIFs keep their frames, each on its own.
  const bool animation = options.FilesFrom.empty() && IsAnimationRun(options);
  // Checked before the report is opened and the output folder created, so a refused animation
  // leaves neither behind.
  if (animation && (options.Shard.Count > 1 || options.SkipExisting || !options.Report.empty()))
    return UsageError("--shard, --skip-existing and --report work file by file, not on the one GIF of an animation");
  std::optional<TReportFile> report;
  if (!options.Report.empty()) {
    try {
      report.emplace(options.Report);
    } catch (const Exception& e) {
      std::cerr << "colvarin-convert: --report: " << Described(e) << "\n";
      return 2;
    }
  }
  // The picture classes must be registered before any file is looked up by its extension, as
  // NeedsMetafilePlayer does below.
  RegisterPictureClasses();
  if (!options.OutputDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.OutputDir, error);
    if (error) {
      std::cerr << "colvarin-convert: cannot create the folder " << options.OutputDir << ": " << error.message() << "\n";
      return 1;
    }
  }
  // Progress rewrites one line with terminal escapes, so it is left out when standard error goes
  // to a file or a pipe.
  const bool progress = !options.Quiet && ::isatty(STDERR_FILENO);
  if (animation) return RunAnimation(options, progress);
  // Outputs that collide are decided on the whole list, before any work, so that
  // every shard of it refuses the same run.
  std::vector<TConvertJob> plan = PlanConvertJobs(options);
  // The loop runs to the end of the plan, so that every collision is printed before the run is
  // refused.
  bool collide = false;
  for (const TConvertJob& job : plan)
    if (job.OutputTaken) {
      std::fprintf(stderr, "colvarin-convert: %s: %s\n", job.Input.c_str(), job.Error.c_str());
      collide = true;
    }
  if (collide) {
    std::fputs("colvarin-convert: nothing converted: two inputs would write the same GIF\n", stderr);
    return 2;
  }
  // The plan is moved from here; only this shard's jobs are used below.
  std::vector<TConvertJob> jobs = ShardJobs(std::move(plan), options.Shard);

  bool reportFailed = false;
  // Called for skipped files before the run and from the Done callback during it. Done runs one
  // call at a time, so reportFailed and the report need no lock of their own.
  const auto record = [&](const TConvertJob& job, TReportStatus status, const std::string& error) {
    // After the first failed write nothing more is written and the message is not repeated; the
    // conversions go on, but the exit status becomes 1.
    if (!report || reportFailed || report->Write(ReportLine(job, status, error))) return;
    reportFailed = true;
    std::fprintf(stderr, "colvarin-convert: --report %s: %s\n", options.Report.c_str(),
                 std::generic_category().message(errno).c_str());
  };
  int skipped = 0;
  if (options.SkipExisting) {
    std::vector<TConvertJob> left;
    for (TConvertJob& job : jobs) {
      // A job that already carries an error is kept even when its GIF is newer, so that it is not
      // recorded as up to date.
      if (job.Error.empty() && UpToDate(job)) {
        record(job, TReportStatus::Skipped, {});
        ++skipped;
      } else {
        left.push_back(std::move(job));
      }
    }
    jobs = std::move(left);
  }

  // Metafiles are drawn with Qt, offscreen: no display is needed.
  std::unique_ptr<TMetafileModule> player;
  // Asked after the skipping, so metafiles that are up to date do not load the player. The pointer
  // lives to the end of main because its destructor stops the player. A player that fails to start
  // is only reported, and the other files are still converted.
  if (NeedsMetafilePlayer(jobs)) {
    player = std::make_unique<TMetafileModule>(argc, argv);
    if (!player->Error().empty()) std::cerr << "colvarin-convert: " << player->Error() << "\n";
  }
  if (jobs.size() > 1) KeepLargeBuffersForReuse();
  // Skipped files are not in this total: of 10 jobs with 3 up to date and 1 failure, the last line
  // reads 6 of 7 converted, 3 up to date.
  const int total = static_cast<int>(jobs.size());
  const int failures = RunConvertJobs(jobs, options, [&](const TConvertJob& job, int finished) {
    // The carriage return and the erase code clear the previous progress line; messages below
    // clear it the same way before they print.
    if (progress) std::fprintf(stderr, "\r\033[K[%d/%d] %s", finished, total, job.Input.c_str());
    if (job.Error.empty()) {
      if (job.Fitted && !options.Quiet) {
        if (progress) std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "colvarin-convert: %s: %lld bytes with --lossy %d", job.Input.c_str(),
                     static_cast<long long>(job.Bytes), job.Fitted->Lossy);
        // The scale is named only when the fitting settled on another one than the options asked
        // for.
        if (job.Fitted->ScalePercent != options.ScalePercent) std::fprintf(stderr, ", scaled to %d %%", job.Fitted->ScalePercent);
        std::fputc('\n', stderr);
      }
      record(job, TReportStatus::Converted, {});
      return;
    }
    // The same text goes to standard error and to the report, including the hint worked out from
    // the scale asked for.
    const std::string message = ConvertFailureMessage(job, options.ScalePercent);
    if (progress) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "colvarin-convert: %s: %s\n", job.Input.c_str(), message.c_str());
    record(job, TReportStatus::Failed, message);
  });
  if (progress) {
    std::fprintf(stderr, "\r\033[K%d of %d converted", total - failures, total);
    if (skipped > 0) std::fprintf(stderr, ", %d up to date", skipped);
    std::fputc('\n', stderr);
  }
  return failures == 0 && !reportFailed ? 0 : 1;
}
