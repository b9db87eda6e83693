/*
 * Compresses a frame on a second thread while its rows are still being made. RowDone publishes a
 * row, the encoder started by Run pulls it through WaitForRow, and the bytes gather in a
 * TChunkedBytes. RowsFinished or RowsAbandoned ends the thread, after which Take hands out the
 * result. Its parameters and pixel digest let Fits tell later whether the bytes still belong to
 * the frame's pixels.
 */
#include "gif/FrameEncoding.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "gif/GIFEncoder.h"
#include "gif/WorkerThreads.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"

namespace colvarin {

namespace {

// Thrown inside the compressing thread to leave the encoder when the rows are abandoned.
struct TRowsAbandoned {};

// The multiplication carries differences only upwards, so the shifts bring the high bits back
// down.
inline uint64_t Mix(uint64_t V) {
  V ^= V >> 31;
  V *= 0x7FB5D329728EA185ULL;
  V ^= V >> 27;
  return V;
}

}  // namespace

// Full words are read eight bytes at a time, the rest goes into tail: width 11 gives one word and
// three bytes at shifts 0, 8 and 16. memcpy allows rows at any address.
void TPixelDigest::AddRow(const uint8_t* Row, int Width) {
  uint64_t a = A_, b = B_;
  int x = 0;
  for (; x + 8 <= Width; x += 8) {
    uint64_t w;
    std::memcpy(&w, Row + x, 8);
    a = (a ^ w) * 0x9FB21C651E98DF25ULL;
    b = (b + w) * 0xD6E8FEB86659FD93ULL;
    b ^= b >> 29;
  }
  uint64_t tail = 0;
  for (int i = 0; x < Width; ++x, i += 8) tail |= static_cast<uint64_t>(Row[x]) << i;
  A_ = Mix(a ^ tail ^ static_cast<uint64_t>(Width));
  B_ = Mix(b + tail + 0x632BE59BD9B4E019ULL);
}

TPixelDigest TPixelDigest::Of(std::span<const uint8_t> Pixels, int Width) {
  TPixelDigest digest;
  // A width of 0 would also keep the loop below from advancing.
  if (Width <= 0) return digest;
  for (size_t at = 0; at + static_cast<size_t>(Width) <= Pixels.size(); at += static_cast<size_t>(Width))
    digest.AddRow(Pixels.data() + at, Width);
  return digest;
}

int64_t TChunkedBytes::Read(void*, int64_t) { throw Exception("Invalid stream operation"); }
int64_t TChunkedBytes::Seek(int64_t, TSeekOrigin) { throw Exception("Invalid stream operation"); }

int64_t TChunkedBytes::Write(const void* Buffer, int64_t Count) {
  const auto* p = static_cast<const uint8_t*>(Buffer);
  for (int64_t left = Count; left > 0;) {
    // A full chunk is never enlarged; a new one with its whole room reserved follows, so bytes
    // already written are not copied as the output grows.
    if (Chunks_.empty() || Chunks_.back().size() == kChunk) {
      Chunks_.emplace_back();
      Chunks_.back().reserve(kChunk);
    }
    std::vector<uint8_t>& chunk = Chunks_.back();
    const auto n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(kChunk - chunk.size())));
    chunk.insert(chunk.end(), p, p + n);
    p += n;
    left -= static_cast<int64_t>(n);
  }
  return Count;
}

void TChunkedBytes::WriteTo(TStream& Stream) const {
  for (const std::vector<uint8_t>& chunk : Chunks_) Stream.WriteBuffer(chunk.data(), static_cast<int64_t>(chunk.size()));
}

std::vector<uint8_t> TChunkedBytes::Bytes() const {
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t>& chunk : Chunks_) all.insert(all.end(), chunk.begin(), chunk.end());
  return all;
}

// The cheap comparisons come first, as the digest reads every pixel.
bool TFrameEncoding::Fits(const TEncodingParams& Params, std::span<const uint8_t> Pixels) const {
  if (!(Params == Params_)) return false;
  if (Pixels.size() != static_cast<size_t>(Params.Width) * static_cast<size_t>(Params.Height)) return false;
  return TPixelDigest::Of(Pixels, Params.Width) == Digest_;
}

// Rows_ has its full size before the thread starts, so RowDone never moves it under the reader.
TBackgroundFrameEncoder::TBackgroundFrameEncoder(const TEncodingParams& Params)
    : Params_(Params), Rows_(static_cast<size_t>(std::max(Params.Height, 0)), nullptr) {
  Thread_ = std::thread([this] { Run(); });
}

// Destroying a std::thread that is still joinable would end the program.
TBackgroundFrameEncoder::~TBackgroundFrameEncoder() { RowsAbandoned(); }

// The product is taken in 64 bits. An unknown core count is reported as 0 and means no.
bool TBackgroundFrameEncoder::WorthIt(int Width, int Height) {
  return static_cast<int64_t>(Width) * Height >= kMinPixelsPerPiece && std::thread::hardware_concurrency() > 1;
}

// Rows must come in order from 0, since Row + 1 declares all earlier ones ready. Only the pointer
// is kept, so the indexes must stay in place and unchanged until the thread is joined. The release
// store makes the pointer visible to WaitForRow.
void TBackgroundFrameEncoder::RowDone(int Row, const uint8_t* Indexes) {
  Rows_[static_cast<size_t>(Row)] = Indexes;
  Ready_.store(Row + 1, std::memory_order_release);
  Ready_.notify_one();
}

void TBackgroundFrameEncoder::RowsFinished() { Join(); }

// Abandoned_ is set before Ready_, so a thread woken by INT_MAX is sure to see it. After
// RowsFinished this does nothing, and the result can still be taken.
void TBackgroundFrameEncoder::RowsAbandoned() {
  if (!Thread_.joinable()) return;
  Abandoned_.store(true, std::memory_order_release);
  Ready_.store(INT_MAX, std::memory_order_release);
  Ready_.notify_one();
  Join();
}

void TBackgroundFrameEncoder::Join() {
  if (Thread_.joinable()) Thread_.join();
}

// Joining first makes the thread's plain members readable here. A second call gives null, because
// the bytes have been moved out.
std::unique_ptr<TFrameEncoding> TBackgroundFrameEncoder::Take() {
  Join();
  if (!Succeeded_ || Abandoned_.load()) return nullptr;
  Succeeded_ = false;
  return std::make_unique<TFrameEncoding>(Params_, std::move(Bytes_), Digest_);
}

// Blocks until the row is ready. The digest equals TPixelDigest::Of only if the encoder asks for
// each row once, from the top.
const uint8_t* TBackgroundFrameEncoder::WaitForRow(int Row) {
  int ready = Ready_.load(std::memory_order_acquire);
  while (ready <= Row) {
    Ready_.wait(ready, std::memory_order_acquire);
    ready = Ready_.load(std::memory_order_acquire);
  }
  if (Abandoned_.load(std::memory_order_acquire)) throw TRowsAbandoned{};
  const uint8_t* row = Rows_[static_cast<size_t>(Row)];
  Digest_.AddRow(row, Params_.Width);
  return row;
}

// No exception may leave a thread's function, or the program ends; each failure becomes Succeeded_
// = false.
void TBackgroundFrameEncoder::Run() {
  try {
    const std::unique_ptr<TGIFEncoder> encoder = CreateEncoder(Params_.Kind);
    encoder->EncodeRows(Bytes_, Params_.Bits, Params_.IndexLimit, [this](int Row) { return WaitForRow(Row); },
                        Params_.Height, Params_.Width);
    Succeeded_ = true;
  } catch (...) {
    // Abandoned, out of memory or a pixel outside the map: the frame compresses
    // its pixels itself when it is saved.
    Succeeded_ = false;
  }
}

}  // namespace colvarin
