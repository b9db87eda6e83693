// Image data compressed ahead of the save, while a frame's pixels were being made:
// the dither engine hands each finished row to a compressor on a thread of its own,
// and the frame writes the result instead of compressing again as long as neither
// its pixels nor the parameters of the compression have changed since.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "gif/GIFSettings.h"
#include "platform/Stream.h"

namespace colvarin {

// What a frame's image data depends on besides its pixels.
struct TEncodingParams {
  int Bits = 8;
  int IndexLimit = 256;
  TCompressionKind Kind = ckLZW;
  int Width = 0;
  int Height = 0;
  bool operator==(const TEncodingParams&) const = default;
};

// A 128-bit digest of a frame's pixels, taken row by row.
class TPixelDigest {
public:
  void AddRow(const uint8_t* Row, int Width);
  static TPixelDigest Of(std::span<const uint8_t> Pixels, int Width);
  bool operator==(const TPixelDigest&) const = default;

private:
  uint64_t A_ = 0x9E3779B97F4A7C15ULL;
  uint64_t B_ = 0xC2B2AE3D27D4EB4FULL;
};

// The image data in pieces of a megabyte, so that it grows without copies.
class TChunkedBytes : public TStream {
public:
  std::string ClassName() const override { return "TChunkedBytes"; }
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void WriteTo(TStream& Stream) const;
  std::vector<uint8_t> Bytes() const;

private:
  static constexpr size_t kChunk = size_t{1} << 20;
  std::vector<std::vector<uint8_t>> Chunks_;
};

class TFrameEncoding {
public:
  TFrameEncoding(const TEncodingParams& Params, TChunkedBytes Bytes, const TPixelDigest& Digest)
      : Params_(Params), Bytes_(std::move(Bytes)), Digest_(Digest) {}
  // True when Pixels (Width x Height, rows top first) compressed with Params give Bytes.
  bool Fits(const TEncodingParams& Params, std::span<const uint8_t> Pixels) const;
  // The code size byte, the sub-blocks and the terminator.
  void WriteTo(TStream& Stream) const { Bytes_.WriteTo(Stream); }
  std::vector<uint8_t> Bytes() const { return Bytes_.Bytes(); }

private:
  TEncodingParams Params_;
  TChunkedBytes Bytes_;
  TPixelDigest Digest_;
};

// Receives the rows of indexes of a colour reduction as each becomes final.
class TReducedRowSink {
public:
  virtual ~TReducedRowSink() = default;
  // Row's indexes stay where they are until RowsFinished or RowsAbandoned returns.
  virtual void RowDone(int Row, const uint8_t* Indexes) = 0;
  virtual void RowsFinished() = 0;
  virtual void RowsAbandoned() = 0;
};

// Compresses the rows of a frame that is not interlaced on its own thread, in step
// with the rows handed to it.
class TBackgroundFrameEncoder final : public TReducedRowSink {
public:
  explicit TBackgroundFrameEncoder(const TEncodingParams& Params);
  // Abandons the compression when it was not finished.
  ~TBackgroundFrameEncoder() override;
  TBackgroundFrameEncoder(const TBackgroundFrameEncoder&) = delete;
  TBackgroundFrameEncoder& operator=(const TBackgroundFrameEncoder&) = delete;

  void RowDone(int Row, const uint8_t* Indexes) override;
  // Waits for the compression of the last row.
  void RowsFinished() override;
  // Stops the compression and waits for its thread.
  void RowsAbandoned() override;
  // The image data once every row was compressed; none when the rows were
  // abandoned or the compression failed.
  std::unique_ptr<TFrameEncoding> Take();

  // Whether a frame of this size is worth a thread of its own.
  static bool WorthIt(int Width, int Height);

private:
  void Run();
  const uint8_t* WaitForRow(int Row);
  void Join();

  TEncodingParams Params_;
  std::vector<const uint8_t*> Rows_;
  std::atomic<int> Ready_{0};
  std::atomic<bool> Abandoned_{false};
  TChunkedBytes Bytes_;
  TPixelDigest Digest_;
  bool Succeeded_ = false;
  std::thread Thread_;
};

}  // namespace colvarin
