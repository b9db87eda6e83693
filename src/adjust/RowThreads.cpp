#include "adjust/RowThreads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace colvarin {

void ForEachRowBlock(int Rows, int RowPixels, int MaxThreads, const std::function<void(int, int)>& Work) {
  if (Rows <= 0) return;
  const int64_t rowPixels = std::max(RowPixels, 1);
  const int64_t pixels = int64_t{Rows} * rowPixels;
  const int64_t byWork = std::max<int64_t>(1, pixels / kMinPixelsPerThread);
  const int threads = static_cast<int>(std::min<int64_t>({byWork, std::max(MaxThreads, 1), Rows}));
  if (threads == 1) {
    Work(0, Rows);
    return;
  }
  // Small blocks handed out on demand, so a thread the system holds back does not
  // keep the others waiting at the end.
  const int block = static_cast<int>(std::clamp<int64_t>(kMinPixelsPerThread / 4 / rowPixels, 1, Rows));
  std::atomic<int> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  auto run = [&] {
    try {
      for (int first = next.fetch_add(block); first < Rows; first = next.fetch_add(block))
        Work(first, std::min(first + block, Rows));
    } catch (...) {
      // An exception leaving a thread would end the process: keep the first for the caller.
      next.store(Rows);
      const std::lock_guard lock(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    try {
      for (int i = 1; i < threads; ++i) helpers.emplace_back(run);
    } catch (const std::system_error&) {
      // No more threads to be had: the ones running, and this one, share the rows.
    }
    run();
  }
  if (failure) std::rethrow_exception(failure);
}

int DefaultRenderThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(n, 1U, 8U));
}

}  // namespace colvarin
