// The image data writers: the 255-byte sub-block writer, the shared bit packer and
// pixel walk, the LZW compressor with its direct string table, and the run-length
// compressor that needs no table.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gif/GIFSettings.h"
#include "platform/Stream.h"

namespace colvarin {

// Wraps a target stream; refuses reading, writing and seeking.
class TGIFStream : public TStream {
public:
  explicit TGIFStream(TStream& Target) : Target_(&Target) {}
  std::string ClassName() const override { return "TGIFStream"; }
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  TGIFWarning OnWarning;

protected:
  TStream* Target_;
  uint8_t Buffer_[256] = {};
  int BufferCount_ = 1;
};

// Cuts what is written into data sub-blocks: a length byte and up to 255 bytes.
class TGIFWriter : public TGIFStream {
public:
  using TGIFStream::TGIFStream;
  std::string ClassName() const override { return "TGIFWriter"; }
  int64_t Write(const void* Buffer, int64_t Count) override;
  void PutByte(uint8_t B) {
    OutputDirty_ = true;
    Buffer_[BufferCount_++] = B;
    if (BufferCount_ == 256) FlushBlock();
  }
  void FlushBlock();
  // Writes a pending partial block.
  void Finish() {
    if (OutputDirty_) FlushBlock();
  }
  bool OutputDirty() const { return OutputDirty_; }

private:
  bool OutputDirty_ = false;
};

class TLZWCodeTable;

class TGIFEncoder {
public:
  virtual ~TGIFEncoder() = default;
  // Writes the code size byte, the sub-blocks of the codes and the terminator.
  void EncodeFrame(TStream& Stream, int Bits, int IndexLimit, const uint8_t* Pixels, bool Interlaced,
                   int Height, int Width);
  // The same for a frame that is not interlaced, whose rows come one by one, top
  // first: Row(y) answers row y's Width pixels once they are there (it may wait).
  void EncodeRows(TStream& Stream, int Bits, int IndexLimit, const std::function<const uint8_t*(int Row)>& Row,
                  int Height, int Width);

  TGIFWarning OnWarning;
  // Where a string table is kept between frames (the frames of a picture being
  // saved), so that each frame does not allocate and clear its own; none: each does.
  std::unique_ptr<TLZWCodeTable>* KeptTable = nullptr;

protected:
  virtual void EmitCode(int Code);
  virtual void EmitClear();
  virtual void EncodePixels() = 0;

  // Calls Visit(row pointer, count) for each stretch of pixels in walk order: the whole
  // frame at once, row by row from a row source, or row by row in the four interlace
  // passes. The codes do not depend on where the stretches end.
  template <class F>
  bool WalkPixels(F&& Visit);
  [[noreturn]] static void BadPixel();
  void WriteImageData(TStream& Stream, int Bits, int IndexLimit, bool HavePixels, int Height, int Width);

  int IndexLimit_ = 0;
  int CodeSize_ = 0;
  int Width_ = 0, Height_ = 0;
  bool Interlaced_ = false;
  const uint8_t* Pixels_ = nullptr;
  const std::function<const uint8_t*(int Row)>* Rows_ = nullptr;
  TGIFWriter* Writer_ = nullptr;
  uint32_t BitBucket_ = 0;
  int BitCount_ = 0;
  bool JustCleared_ = false;
  int CodeWidth_ = 0, InitialCodeWidth_ = 0;
  int CodeLimit_ = 0;
  int ClearCode_ = 0, EndCode_ = 0, FirstFreeCode_ = 0;
};

// The string table as a direct map: the code of (prefix, pixel) sits at
// pixel * 4096 + prefix, 0 where the string is not in the table (no code below 4
// is ever assigned). A clear empties only the entries that were set. Pixel-major,
// because the prefixes looked up close together in time are mostly codes made close
// together: their entries then share cache lines.
class TLZWCodeTable {
public:
  // Shift: bits of the pixel values, so that 2^Shift is above every pixel.
  explicit TLZWCodeTable(int Shift);
  int Shift() const { return Shift_; }
  int Find(int Prefix, int Pixel) const { return Codes_[Key(Prefix, Pixel)]; }
  void Insert(int Prefix, int Pixel, int Code) {
    const uint32_t key = Key(Prefix, Pixel);
    Codes_[key] = static_cast<uint16_t>(Code);
    Used_[static_cast<size_t>(UsedCount_++)] = key;
  }
  void Clear();

private:
  static uint32_t Key(int Prefix, int Pixel) {
    return (static_cast<uint32_t>(Pixel) << 12) | static_cast<uint32_t>(Prefix);
  }

  int Shift_;
  std::vector<uint16_t> Codes_;
  // The keys set since the last clear: at most one per code.
  std::array<uint32_t, 4096> Used_{};
  int UsedCount_ = 0;
};

class TLZWEncoder : public TGIFEncoder {
protected:
  void EmitCode(int Code) override;
  void EmitClear() override;
  void EncodePixels() override;

private:
  int NextCode_ = 0;
  std::unique_ptr<TLZWCodeTable> Table_;
};

class TRLEEncoder : public TGIFEncoder {
public:
  // Codes needed to rebuild a run of Count from a cleared table, at most Limit run codes in a row.
  static int RunCost(int Count, int Limit);

protected:
  void EmitClear() override;
  void EncodePixels() override;

private:
  void EmitPlain(int Code);
  void FlushRun(int Count);
  void FlushAfterClear(int Count);
  void FlushPlainOrRestart(int Count);
  void FlushByRunTable(int Count);
  void ResetClearAfter();

  int RunCodeLimit_ = 0;
  int InitialWidenAfter_ = 0, InitialClearAfter_ = 0;
  int WidenAfter_ = 0, ClearAfter_ = 0;
  int CodesSinceClear_ = 0;
  int LongestRunCode_ = 0;
  int RunTablePixel_ = -1;
  int RunPixel_ = -1;
};

// The compressor for a picture's compression kind.
std::unique_ptr<TGIFEncoder> CreateEncoder(TCompressionKind Kind);

}  // namespace colvarin
