// The image data writers: the 255-byte sub-block writer, the shared bit packer and
// pixel walk, the LZW compressor with its hashed string table, and the run-length
// compressor that needs no table.
#pragma once

#include <cstdint>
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

class TGIFEncoder {
public:
  virtual ~TGIFEncoder() = default;
  // Writes the code size byte, the sub-blocks of the codes and the terminator.
  void EncodeFrame(TStream& Stream, int Bits, int IndexLimit, const uint8_t* Pixels, bool Interlaced,
                   int Height, int Width);

  TGIFWarning OnWarning;

protected:
  virtual void EmitCode(int Code);
  virtual void EmitClear();
  virtual void EncodePixels() = 0;

  // Calls Visit(row pointer, count) for each stretch of pixels in walk order: the whole
  // frame at once, or row by row in the four interlace passes.
  template <class F>
  bool WalkPixels(F&& Visit);
  [[noreturn]] static void BadPixel();

  int IndexLimit_ = 0;
  int CodeSize_ = 0;
  int Width_ = 0, Height_ = 0;
  bool Interlaced_ = false;
  const uint8_t* Pixels_ = nullptr;
  TGIFWriter* Writer_ = nullptr;
  uint32_t BitBucket_ = 0;
  int BitCount_ = 0;
  bool JustCleared_ = false;
  int CodeWidth_ = 0, InitialCodeWidth_ = 0;
  int CodeLimit_ = 0;
  int ClearCode_ = 0, EndCode_ = 0, FirstFreeCode_ = 0;
};

// The string table: 8009 slots (a prime) holding key shl 12 or code.
class THashTable {
public:
  static constexpr int kSize = 8009;
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  THashTable() { Clear(); }
  void Clear();
  void Insert(uint32_t Key, int Code);
  // The code of the key, or -1.
  int Lookup(uint32_t Key) const;
  // Lookup that also gives the empty slot where the key would go.
  int Find(uint32_t Key, int& Slot) const {
    int h = static_cast<int>((Key ^ (Key >> 4)) % kSize);
    for (;;) {
      const uint32_t v = Slots_[h];
      if ((v >> 12) == 0xFFFFF) {
        Slot = h;
        return -1;
      }
      if ((v >> 12) == Key) return static_cast<int>(v & 0xFFF);
      h = NextSlot(h);
    }
  }
  void Store(int Slot, uint32_t Key, int Code) { Slots_[Slot] = (Key << 12) | (static_cast<uint32_t>(Code) & 0xFFF); }
  static int NextSlot(int h) {
    int n = h == 0 ? h - 1 : h - (kSize - h);
    if (n < 0) n += kSize;
    return n;
  }

private:
  uint32_t Slots_[kSize];
};

class TLZWEncoder : public TGIFEncoder {
protected:
  void EmitCode(int Code) override;
  void EmitClear() override;
  void EncodePixels() override;

private:
  int Prefix_ = 0;
  int NextCode_ = 0;
  std::unique_ptr<THashTable> Table_;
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
