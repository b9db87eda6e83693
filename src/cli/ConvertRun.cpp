#include "cli/ConvertRun.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "adjust/ColorAdjuster.h"
#include "batch/ResampleBitmap.h"
#include "batch/SourcePicture.h"
#include "platform/Exceptions.h"

namespace colvarin {

namespace fs = std::filesystem;

namespace {

std::string Canonical(const std::string& Path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(Path, ec), ec);
  return ec ? Path : p.string();
}

}  // namespace

std::vector<TConvertJob> PlanConvertJobs(const TConvertOptions& Options) {
  std::vector<TConvertJob> jobs;
  std::map<std::string, size_t> outputs;
  for (const std::string& input : Options.Inputs) {
    TConvertJob job{input, {}, {}};
    if (!Options.Output.empty()) {
      job.Output = Options.Output;
    } else {
      const std::string beside = GIFFileNameFor(input);
      job.Output = Options.OutputDir.empty() ? beside : (fs::path(Options.OutputDir) / fs::path(beside).filename()).string();
    }
    const std::string in = Canonical(job.Input), out = Canonical(job.Output);
    if (in == out) {
      job.Error = "the GIF would replace the picture itself; use -o or --output-dir";
    } else if (const auto it = outputs.find(out); it != outputs.end()) {
      job.Error = "its GIF " + job.Output + " is already the output of " + jobs[it->second].Input;
    } else {
      outputs.emplace(out, jobs.size());
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

void ConvertFile(const TConvertJob& Job, const TConvertOptions& Options, int AdjusterThreads) {
  std::unique_ptr<TBitmap> source = LoadSourceBitmap(Job.Input);
  if (Options.ScalePercent != 100) {
    auto scaled = std::make_unique<TBitmap>();
    ResampleBitmap(*source, *scaled, Options.ScalePercent / 100.0);
    source = std::move(scaled);
  }
  TColorAdjuster adjuster;
  adjuster.SetMaxThreads(AdjusterThreads);
  adjuster.SetSourceSize(source->Width(), source->Height());
  adjuster.SetPicBrightness(Options.Brightness);
  adjuster.SetPicContrast(Options.Contrast);
  adjuster.SetPicSaturation(Options.Saturation);
  TBitmap adjusted;
  adjuster.ApplyEffects(*source, adjusted);
  source.reset();
  const std::unique_ptr<TGIFImage> gif = MakeGIF(adjusted, Options.Conversion);
  SaveGIF(*gif, Job.Output);
}

int RunConvertJobs(std::vector<TConvertJob>& Jobs, const TConvertOptions& Options,
                   const std::function<void(const TConvertJob&, int Finished)>& Done) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int workers = std::clamp(Options.Jobs > 0 ? Options.Jobs : cores, 1, std::max<int>(1, static_cast<int>(Jobs.size())));
  // One file alone may use every core for its adjustments; several share them out.
  const int adjusterThreads = std::max(1, cores / workers);
  std::atomic<size_t> next{0};
  std::atomic<int> failures{0};
  int finished = 0;
  std::mutex report;
  auto work = [&] {
    for (size_t i = next++; i < Jobs.size(); i = next++) {
      TConvertJob& job = Jobs[i];
      if (job.Error.empty()) {
        try {
          ConvertFile(job, Options, adjusterThreads);
        } catch (const Exception& e) {
          job.Error = e.Message();
        } catch (const std::bad_alloc&) {
          job.Error = "not enough memory";
        } catch (const std::exception& e) {
          job.Error = e.what();
        }
      }
      if (!job.Error.empty()) ++failures;
      std::lock_guard lock(report);
      if (Done) Done(job, ++finished);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < workers; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  return failures;
}

}  // namespace colvarin
