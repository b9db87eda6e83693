// 400 photographs converted by one colvarin-convert -j 15 against four shards of
// -j 4 run side by side on the same machine (--files-from, --shard K/4), free and
// bound to four CPUs each as a batch system binds its tasks: sharing a list out
// should cost little, so that the same split across machines pays.
// The photographs are the nature pictures of Debian's mate-backgrounds, brought
// down to 960 pixels wide by ImageMagick and cut into 640 x 480 JPEGs at
// different places (made once, kept in the temporary folder).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPhotos = 400;

int Run(const std::string& Command) {
  const int status = std::system(Command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The list of the photographs, or an empty path when they cannot be made.
const fs::path& PhotoList() {
  static const fs::path list = []() -> fs::path {
    const fs::path dir = fs::temp_directory_path() / "colvarin-bench-shard-photos";
    const fs::path listFile = dir / "list";
    fs::create_directories(dir);
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator("/usr/share/backgrounds/mate/nature"))
      if (entry.path().extension() == ".jpg") sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) return {};
    std::vector<fs::path> bases;
    for (const fs::path& source : sources) {
      const fs::path base = dir / ("base-" + source.stem().string() + ".png");
      if (!fs::exists(base) && Run("convert '" + source.string() + "' -resize 960x '" + base.string() + "'") != 0)
        return {};
      bases.push_back(base);
    }
    std::ofstream names(listFile);
    for (int i = 0; i < kPhotos; ++i) {
      const fs::path photo = dir / ("IMG_" + std::to_string(1000 + i) + ".jpg");
      const int step = i / static_cast<int>(bases.size());
      if (!fs::exists(photo)) {
        const std::string crop = "640x480+" + std::to_string(step * 9 % 320) + "+" + std::to_string(step * 5 % 60);
        if (Run("convert '" + bases[static_cast<size_t>(i) % bases.size()].string() + "' -crop " + crop +
                " +repage -quality 90 '" + photo.string() + "'") != 0)
          return {};
      }
      names << photo.string() << '\n';
    }
    return listFile;
  }();
  return list;
}

int Cores() {
  const unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(n > 0 ? n : 1);
}

double Timed(const std::string& Command) {
  const auto start = Clock::now();
  if (Run(Command) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Converter(const std::string& Jobs, const fs::path& Out) {
  return std::string(COLVARIN_CONVERT) + " -q -j " + Jobs + " --files-from '" + PhotoList().string() + "' -d '" +
         Out.string() + "'";
}

void BM_OneProcessAgainstFourShards(benchmark::State& State) {
  if (PhotoList().empty()) {
    State.SkipWithError("the photographs need mate-backgrounds and ImageMagick's convert");
    return;
  }
  const fs::path one = fs::temp_directory_path() / "colvarin-bench-shards-one";
  const fs::path shards = fs::temp_directory_path() / "colvarin-bench-shards-four";
  std::string four, bound;
  for (int k = 0; k < 4; ++k) {
    const std::string shard = Converter("4", shards) + " --shard " + std::to_string(k) + "/4 & ";
    four += shard;
    // As a batch system binds each task to its CPUs: four of them each (on 15 cores
    // the last two share one), so that every process counts four cores.
    const int first = std::min(k * 4, std::max(0, Cores() - 4));
    bound += "taskset -c " + std::to_string(first) + "-" + std::to_string(first + 3) + " " + shard;
  }
  four += "wait";
  bound += "wait";
  const bool canBind = Cores() >= 4 && Run("taskset -c 0 true") == 0;
  // Both ways in each round, in turns, so that a busy moment falls on both alike.
  double bestOne = 1e300, bestFour = 1e300, bestBound = 1e300, sumOne = 0, sumFour = 0, sumBound = 0;
  bool oneFirst = true;
  for (auto _ : State) {
    fs::remove_all(one);
    fs::remove_all(shards);
    fs::create_directories(shards);
    double a = 0, b = 0;
    if (oneFirst) a = Timed(Converter("15", one));
    b = Timed(four);
    double c = 0;
    if (canBind) {
      fs::remove_all(shards);
      fs::create_directories(shards);
      c = Timed(bound);
    }
    if (!oneFirst) a = Timed(Converter("15", one));
    oneFirst = !oneFirst;
    if (a < 0 || b < 0 || c < 0) {
      State.SkipWithError("colvarin-convert failed");
      return;
    }
    State.SetIterationTime(a + b);
    bestOne = std::min(bestOne, a);
    bestFour = std::min(bestFour, b);
    bestBound = std::min(bestBound, c);
    sumOne += a;
    sumFour += b;
    sumBound += c;
  }
  const auto count = std::distance(fs::directory_iterator(shards), fs::directory_iterator());
  if (count != kPhotos) {
    State.SkipWithError("the shards did not write every GIF");
    return;
  }
  const double n = static_cast<double>(State.iterations());
  State.counters["one_j15_s"] = sumOne / n;
  State.counters["four_shards_j4_s"] = sumFour / n;
  State.counters["best_one_j15_s"] = bestOne;
  State.counters["best_four_shards_j4_s"] = bestFour;
  State.counters["shards_over_one_pct"] = 100.0 * (bestFour - bestOne) / bestOne;
  if (canBind) {
    State.counters["bound_shards_j4_s"] = sumBound / n;
    State.counters["best_bound_shards_j4_s"] = bestBound;
    State.counters["bound_over_one_pct"] = 100.0 * (bestBound - bestOne) / bestOne;
  }
  State.counters["photos"] = kPhotos;
}
BENCHMARK(BM_OneProcessAgainstFourShards)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
