// The batch window's run on a folder of 20 photographs against colvarin-convert
// -j 1 on the same folder: both take the one folder-run code, so the window
// should add little (its status list, progress and event processing per file).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/Forms.h"
#include "app/MultipleForm.h"
#include "core/PictureRegistration.h"
#include "ui/Application.h"
#include "ui/ExTrackBar.h"

namespace {

using namespace colvarin;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPhotos = 20;

int Run(const std::string& Command) {
  const int status = std::system(Command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 20 photographs of 1600 x 1200 as a camera gives them: JPEG, made once
// (ImageMagick's plasma fractal, softened, with a gradient over it).
const fs::path& Photos() {
  static const fs::path folder = [] {
    const fs::path dir = fs::temp_directory_path() / "colvarin-bench-batch-photos";
    fs::create_directories(dir);
    for (int i = 0; i < kPhotos; ++i) {
      const fs::path photo = dir / ("IMG_" + std::to_string(1000 + i) + ".jpg");
      if (fs::exists(photo)) continue;
      const std::string command = "convert -seed " + std::to_string(i + 1) +
                                  " -size 1600x1200 plasma:fractal -blur 0x3 \\( -size 1600x1200 gradient:white-black \\)"
                                  " -compose softlight -composite -quality 90 '" + photo.string() + "'";
      if (Run(command) != 0) return fs::path();
    }
    return dir;
  }();
  return folder;
}

std::string Bytes(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double WindowRun(const fs::path& Destination) {
  fs::remove_all(Destination);
  MultipleForm->EPathDestination->setText(QString::fromStdString(Destination.string()));
  const auto start = Clock::now();
  MultipleForm->Image18Click();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double ConverterRun(const fs::path& Destination) {
  fs::remove_all(Destination);
  const std::string command = std::string(COLVARIN_CONVERT) + " -q -j 1 -d '" + Destination.string() + "' '" +
                              Photos().string() + "'/*.jpg";
  const auto start = Clock::now();
  if (Run(command) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_WindowAgainstConverter(benchmark::State& State) {
  if (Photos().empty()) {
    State.SkipWithError("ImageMagick's convert makes the photographs");
    return;
  }
  TApplicationForms forms;
  MultipleForm->SetMessageRunner([](const QString&, TMsgDlgType, TMsgDlgButtons) { return mrYes; });
  MultipleForm->EPathSource->setText(QString::fromStdString(Photos().string()));
  MultipleForm->TrackBarSCALE->SetPosition(100);
  const fs::path windowOut = fs::temp_directory_path() / "colvarin-bench-batch-window";
  const fs::path converterOut = fs::temp_directory_path() / "colvarin-bench-batch-converter";
  // Each round runs both, in turns, so that a busy moment of the machine falls on
  // both alike; the best round of each is the least disturbed.
  double window = 0, converter = 0, bestWindow = 1e300, bestConverter = 1e300;
  bool windowFirst = true;
  for (auto _ : State) {
    double w = 0, c = 0;
    if (windowFirst) w = WindowRun(windowOut);
    c = ConverterRun(converterOut);
    if (!windowFirst) w = WindowRun(windowOut);
    windowFirst = !windowFirst;
    if (c < 0) {
      State.SkipWithError("colvarin-convert failed");
      return;
    }
    State.SetIterationTime(w);
    window += w;
    converter += c;
    bestWindow = std::min(bestWindow, w);
    bestConverter = std::min(bestConverter, c);
  }
  // Both roads must have written the same files.
  for (const auto& entry : fs::directory_iterator(converterOut))
    if (Bytes(entry.path()) != Bytes(windowOut / entry.path().filename())) {
      State.SkipWithError("the window and the converter wrote different GIFs");
      return;
    }
  const double n = static_cast<double>(State.iterations());
  State.counters["window_s"] = window / n;
  State.counters["converter_s"] = converter / n;
  State.counters["best_window_s"] = bestWindow;
  State.counters["best_converter_s"] = bestConverter;
  State.counters["window_over_converter_pct"] = 100.0 * (bestWindow - bestConverter) / bestConverter;
  State.counters["photos"] = kPhotos;
}
BENCHMARK(BM_WindowAgainstConverter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
  if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform == nullptr || *platform == '\0')
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  RegisterPictureClasses();
  TApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
