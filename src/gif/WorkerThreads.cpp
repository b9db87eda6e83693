/*
 * Piece 0 runs on the caller after the other threads are started; the first failure is held under
 * a lock until the joins are done, since the threads refer to this call's locals.
 */
#include "gif/WorkerThreads.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

void RunSideBySide(int Count, const std::function<void(int Piece)>& Work) {
  std::exception_ptr failure;
  std::mutex lock;
  // An exception leaving a thread's function would end the program, so it is caught here.
  auto run = [&](int Piece) {
    try {
      Work(Piece);
    } catch (...) {
      std::lock_guard guard(lock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  try {
    for (int i = 1; i < Count; ++i) threads.emplace_back(run, i);
  } catch (const std::system_error&) {
    // No more threads: the caller's thread does the pieces left.
    for (int i = static_cast<int>(threads.size()) + 1; i < Count; ++i) run(i);
  }
  if (Count > 0) run(0);
  for (std::thread& t : threads) t.join();
  if (!failure) return;
  TranslateOutOfMemory([&] { std::rethrow_exception(failure); });
}

int PiecesFor(int64_t Pixels, int64_t MinPixels) {
  const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
  // 200000 pixels at a minimum of 65536 give 3 pieces on four cores; an empty job still gets 1.
  return static_cast<int>(std::clamp<int64_t>(Pixels / std::max<int64_t>(MinPixels, 1), 1, cores));
}

}  // namespace colvarin
