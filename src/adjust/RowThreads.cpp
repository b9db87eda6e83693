#include "adjust/RowThreads.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace colvarin {

void ForEachRowBlock(int Rows, int RowPixels, int MaxThreads, const std::function<void(int, int)>& Work) {
  if (Rows <= 0) return;
  const int64_t pixels = int64_t{Rows} * std::max(RowPixels, 1);
  const int64_t byWork = std::max<int64_t>(1, pixels / kMinPixelsPerThread);
  const int threads = static_cast<int>(std::min<int64_t>({byWork, std::max(MaxThreads, 1), Rows}));
  if (threads == 1) {
    Work(0, Rows);
    return;
  }
  std::vector<std::jthread> helpers;
  helpers.reserve(threads - 1);
  auto blockStart = [&](int i) { return static_cast<int>(int64_t{Rows} * i / threads); };
  for (int i = 1; i < threads; ++i) helpers.emplace_back(Work, blockStart(i), blockStart(i + 1));
  Work(0, blockStart(1));
}

int DefaultRenderThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(n, 1U, 8U));
}

}  // namespace colvarin
