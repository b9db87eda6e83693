/*
 * Plans conversions as a list of jobs, then runs the list on several threads. Planning pairs
 * inputs with outputs and leaves a reason in Error where a job must not run. The workers draw job
 * indices from one atomic counter, convert, then write, and each job drawn before a stop ends in a
 * shared finishing step that settles its outcome and reports it under a mutex. Errors in
 * converting or writing are stored in the job, so one bad picture doesn't end the run.
 */
#include "batch/FolderRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "batch/BatchNames.h"
#include "batch/PictureFiles.h"
#include "platform/Exceptions.h"
#include "platform/UsableCores.h"

namespace colvarin {

namespace fs = std::filesystem;

namespace {

// Makes two spellings of one file compare equal, for example a/../b.gif and b.gif, even when the
// file does not exist yet. If resolving fails, the path is compared as given.
std::string Canonical(const std::string& Path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(Path, ec), ec);
  return ec ? Path : p.string();
}

}  // namespace

std::vector<TConvertJob> PlanConvertJobs(const std::vector<std::string>& Inputs, const std::string& OutputDir,
                                         const std::string& Output) {
  std::vector<TConvertJob> jobs;
  std::map<std::string, size_t> outputs;
  for (const std::string& input : Inputs) {
    TConvertJob job{input, {}, {}};
    if (!Output.empty()) {
      job.Output = Output;
    } else {
      const std::string beside = GIFFileNameFor(input);
      job.Output = OutputDir.empty() ? beside : (fs::path(OutputDir) / fs::path(beside).filename()).string();
    }
    const std::string in = Canonical(job.Input), out = Canonical(job.Output);
    if (job.Input == "-" && Output.empty()) {
      job.Error = "a picture on standard input has no file name for its GIF; use -o (- for standard output)";
    } else if (job.Output == "-") {
      // Standard output: -o names it for a single input.
    } else if (in == out && job.Input != "-") {
      job.Error = "the GIF would replace the picture itself; use -o or --output-dir";
    } else if (const auto it = outputs.find(out); it != outputs.end()) {
      job.Error = "its GIF " + job.Output + " is already the output of " + jobs[it->second].Input;
      job.OutputTaken = true;
    } else {
      // Only accepted outputs are recorded, under the index the job is about to get. If a.png and
      // a.jpg both lead to a.gif, the first keeps it and the second is refused with the first's
      // name in its message.
      outputs.emplace(out, jobs.size());
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::vector<TConvertJob> PlanFolderJobs(const std::string& Source, const std::string& Destination) {
  std::error_code ec;
  const std::vector<std::string> names = ConvertedFileNames(Source, ec);
  // A folder that can't be listed raises an error, so it is not mistaken for one without pictures.
  if (ec) throw EFOpenError(Format(SFOpenError, {Source}));
  std::vector<TConvertJob> jobs;
  jobs.reserve(names.size());
  for (const std::string& name : names)
    jobs.push_back({FixPath(Source + "/" + name), FixPath(Destination + "/" + StripExtension(name) + ".gif"), {}});
  return jobs;
}

namespace {

// Runs Step; what it raises is recorded in Job.
template <class F>
void Attempt(TConvertJob& Job, F&& Step) {
  // An exception leaving a thread's function would end the program, so it is turned into job
  // fields here. Only an invalid picture gets its outcome at once; the others stay NotRun until
  // finish sees Error and makes them Failed.
  try {
    Step();
  } catch (const EInvalidGraphic& e) {
    Job.Error = e.Message();
    Job.Outcome = TJobOutcome::InvalidPicture;
  } catch (const Exception& e) {
    Job.Error = e.Message();
    Job.SystemError = e.SystemError();
    Job.FailedFile = e.FileName();
  } catch (const std::bad_alloc&) {
    Job.Error = SOutOfMemory;
  } catch (const std::exception& e) {
    Job.Error = e.what();
  }
}

using TClock = std::chrono::steady_clock;

int64_t MillisecondsSince(TClock::time_point Start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Start).count();
}

}  // namespace

int RunConvertJobs(std::vector<TConvertJob>& Jobs, const TFileConversion& Settings, int Workers,
                   const TRunEvents& Events) {
  const int cores = UsableCores();
  // No more workers than jobs: 8 cores and 3 files give 3. An empty list still gives one, whose
  // loop ends at once.
  const int workers = std::clamp(Workers > 0 ? Workers : cores, 1, std::max<int>(1, static_cast<int>(Jobs.size())));
  // One file alone may use every core; several share them out.
  TCoreShare share(cores);
  std::atomic<size_t> next{0};
  std::atomic<bool> stopped{false};
  std::atomic<int> failures{0};
  int finished = 0;
  std::mutex report;
  auto finish = [&](TConvertJob& Job) {
    if (Job.Error.empty()) {
      if (Job.Outcome == TJobOutcome::NotRun) Job.Outcome = TJobOutcome::Converted;
    } else {
      if (Job.Outcome == TJobOutcome::NotRun) Job.Outcome = TJobOutcome::Failed;
      ++failures;
    }
    // The lock makes the events come one at a time and also guards finished, a plain int; failures
    // is raised outside it and is therefore atomic.
    std::lock_guard lock(report);
    if (Events.Done && !Events.Done(Job, ++finished)) stopped = true;
  };
  auto write = [&](TConvertJob& Job, TGIFImage& GIF, TClock::time_point Start) {
    Attempt(Job, [&] {
      Job.Bytes = SaveGIF(GIF, Job.Output);
      Job.Width = GIF.Width();
      Job.Height = GIF.Height();
    });
    Job.Milliseconds = MillisecondsSince(Start);
    finish(Job);
  };
  auto work = [&] {
    // With several workers, each writes a GIF (compressing it first when its rows
    // were not compressed as they were dithered) while it reads its next file:
    // the last files of a run start sooner, on the cores the first ones leave.
    std::unique_ptr<TGIFImage> written;
    std::thread writing;
    // Taking the index and advancing the counter is one step, so no two workers get the same job.
    // An index drawn after a stop is dropped and its job stays NotRun.
    for (size_t i = next++; i < Jobs.size() && !stopped; i = next++) {
      TConvertJob& job = Jobs[i];
      std::unique_ptr<TGIFImage> gif;
      const TClock::time_point start = TClock::now();
      // A job refused by the plan skips reading and the Started event; with gif still null it goes
      // straight to finish and counts as a failure.
      if (job.Error.empty()) {
        if (Events.Started) {
          std::lock_guard lock(report);
          Events.Started(job, i);
        }
        Attempt(job, [&] {
          // Counts this file among those converting only until the block ends, so a GIF being
          // written takes no share of the cores.
          const TCoreShare::TFile converting(share);
          // "-" is standard input, read as a file without extension.
          TSizeChoice choice;
          gif = ConvertPictureFile(job.Input == "-" ? "/dev/stdin" : job.Input, Settings, &share, &choice);
          if (Settings.Conversion.MaxSize > 0) job.Fitted = choice;
        });
      }
      if (!gif) {
        job.Milliseconds = MillisecondsSince(start);
        finish(job);
        continue;
      }
      // The previous write still uses the picture in written, so it must end before that is
      // replaced. This also limits a worker to one pending write.
      if (writing.joinable()) writing.join();
      written = std::move(gif);
      if (workers > 1) {
        try {
          writing = std::thread([&write, &job, &written, start] { write(job, *written, start); });
          continue;
        } catch (const std::system_error&) {
          // No thread to spare: written here.
        }
      }
      write(job, *written, start);
    }
    // The last write must end before written and the thread object go out of scope; destroying a
    // joinable thread ends the program.
    if (writing.joinable()) writing.join();
  };
  std::vector<std::thread> threads;
  // Counts from 1 because the calling thread is a worker too.
  for (int t = 1; t < workers; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  return failures;
}

}  // namespace colvarin
