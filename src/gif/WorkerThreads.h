// Running a few pieces of one job side by side.
#pragma once

#include <cstdint>
#include <functional>

namespace colvarin {

// Calls Work(0) .. Work(Count - 1), each on its own thread (Work(0) on the
// caller's), and returns when all are done. The first exception a piece throws
// is rethrown here once every thread has finished; a failing bad_alloc becomes
// EOutOfMemory.
void RunSideBySide(int Count, const std::function<void(int Piece)>& Work);

// How many pieces a job over Pixels pixels is worth cutting into: one per core,
// but none smaller than MinPixels.
int PiecesFor(int64_t Pixels, int64_t MinPixels);

// Below this many pixels a piece costs more in threads than it saves.
constexpr int64_t kMinPixelsPerPiece = 1 << 16;

}  // namespace colvarin
