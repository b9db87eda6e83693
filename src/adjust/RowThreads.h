// Splitting a rendering's rows over a few threads.
#pragma once

#include <cstdint>
#include <functional>

namespace colvarin {

// Below this many pixels per thread, starting a thread costs more than it saves.
constexpr int64_t kMinPixelsPerThread = 1 << 16;

// Calls Work(FirstRow, EndRow) for blocks of consecutive rows covering 0 to Rows - 1,
// on at most MaxThreads threads (the caller's included), and returns when all are
// done. The first exception Work throws, on any thread, stops the handing out of
// further blocks and is rethrown here once every thread has finished.
void ForEachRowBlock(int Rows, int RowPixels, int MaxThreads, const std::function<void(int, int)>& Work);

// The threads a rendering uses by default.
int DefaultRenderThreads();

}  // namespace colvarin
