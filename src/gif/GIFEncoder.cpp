/*
 * Turns the pixel indexes of one frame into GIF image data: a code size byte, sub-blocks of packed
 * codes and a zero byte. WriteImageData derives the code ranges, sets up a sub-block writer for
 * the call and runs the virtual EncodePixels, which pulls pixels through WalkPixels and sends
 * codes to the bit packer. One compressor looks strings up in a table, the other counts runs of
 * one pixel value. Both start with a clear and must widen their codes exactly where a decoder
 * will.
 */
#include "gif/GIFEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "gif/GIFException.h"
#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

namespace {
constexpr const char* sInvalidStreamOperation = "Invalid stream operation";
}

int64_t TGIFStream::Read(void*, int64_t) { throw Exception(sInvalidStreamOperation); }
int64_t TGIFStream::Write(const void*, int64_t) { throw Exception(sInvalidStreamOperation); }
int64_t TGIFStream::Seek(int64_t, TSeekOrigin) { throw Exception(sInvalidStreamOperation); }

// Slot 0 is kept for the length byte, so a BufferCount_ of 256 means 255 bytes of data. Writing
// 300 bytes to an empty buffer sends one full block and leaves 45 bytes pending.
int64_t TGIFWriter::Write(const void* Buffer, int64_t Count) {
  OutputDirty_ = true;
  const auto* p = static_cast<const uint8_t*>(Buffer);
  int64_t left = Count;
  while (left > 0) {
    const int n = static_cast<int>(std::min<int64_t>(left, 256 - BufferCount_));
    std::memcpy(Buffer_ + BufferCount_, p, static_cast<size_t>(n));
    BufferCount_ += n;
    p += n;
    left -= n;
    if (BufferCount_ == 256) FlushBlock();
  }
  return Count;
}

void TGIFWriter::FlushBlock() {
  Buffer_[0] = static_cast<uint8_t>(BufferCount_ - 1);
  Target_->WriteBuffer(Buffer_, BufferCount_);
  BufferCount_ = 1;
  OutputDirty_ = false;
}

void TGIFEncoder::BadPixel() { throw GIFException(sBadPixelValue); }

template <class F>
bool TGIFEncoder::WalkPixels(F&& Visit) {
  if (Rows_ != nullptr) {
    for (int row = 0; row < Height_; ++row)
      if (!Visit((*Rows_)(row), static_cast<int64_t>(Width_))) return false;
    return true;
  }
  if (!Interlaced_) return Visit(Pixels_, static_cast<int64_t>(Width_) * Height_);
  // For a height of 10 the passes visit rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
  static constexpr int kFirst[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int row = kFirst[pass]; row < Height_; row += kStep[pass])
      if (!Visit(Pixels_ + static_cast<int64_t>(row) * Width_, static_cast<int64_t>(Width_))) return false;
  return true;
}

void TGIFEncoder::EncodeFrame(TStream& Stream, int Bits, int IndexLimit, const uint8_t* Pixels,
                              bool Interlaced, int Height, int Width) {
  Pixels_ = Pixels;
  Rows_ = nullptr;
  Interlaced_ = Interlaced;
  WriteImageData(Stream, Bits, IndexLimit, Pixels != nullptr, Height, Width);
}

void TGIFEncoder::EncodeRows(TStream& Stream, int Bits, int IndexLimit,
                             const std::function<const uint8_t*(int Row)>& Row, int Height, int Width) {
  Pixels_ = nullptr;
  Rows_ = &Row;
  Interlaced_ = false;
  try {
    WriteImageData(Stream, Bits, IndexLimit, true, Height, Width);
  } catch (...) {
    Rows_ = nullptr;
    throw;
  }
  Rows_ = nullptr;
}

void TGIFEncoder::WriteImageData(TStream& Stream, int Bits, int IndexLimit, bool HavePixels, int Height,
                                 int Width) {
  // The code size is at least 2, even for one-bit pixels. Bits 1 gives width 3, limit 7, clear
  // code 4, end code 5 and first free code 6.
  CodeSize_ = Bits < 2 ? 2 : Bits;
  Stream.WriteByte(static_cast<uint8_t>(CodeSize_));
  InitialCodeWidth_ = CodeWidth_ = CodeSize_ + 1;
  CodeLimit_ = (1 << CodeWidth_) - 1;
  ClearCode_ = 1 << CodeSize_;
  EndCode_ = ClearCode_ + 1;
  FirstFreeCode_ = ClearCode_ + 2;
  BitBucket_ = 0;
  BitCount_ = 0;
  IndexLimit_ = IndexLimit;
  Height_ = Height;
  Width_ = Width;
  TGIFWriter writer(Stream);
  writer.OnWarning = OnWarning;
  Writer_ = &writer;
  try {
    if (HavePixels && Height > 0 && Width > 0) EncodePixels();
    EmitCode(EndCode_);
  } catch (...) {
    // What was compressed so far stays in the stream, without terminator.
    try {
      writer.Finish();
    } catch (...) {
    }
    Writer_ = nullptr;
    throw;
  }
  writer.Finish();
  Writer_ = nullptr;
  Stream.WriteByte(0);
}

// Codes are packed from the low bit up. At width 3, the codes 4, 1 and end 5 make 332 in 9 bits:
// byte 76 goes out, and the end code pushes the last bit out as byte 1.
void TGIFEncoder::EmitCode(int Code) {
  if (BitCount_ == 0)
    BitBucket_ = static_cast<uint32_t>(Code);
  else
    BitBucket_ = (BitBucket_ & ((1u << BitCount_) - 1)) | (static_cast<uint32_t>(Code) << BitCount_);
  BitCount_ += CodeWidth_;
  while (BitCount_ >= 8) {
    Writer_->PutByte(static_cast<uint8_t>(BitBucket_));
    BitBucket_ >>= 8;
    BitCount_ -= 8;
  }
  if (Code == EndCode_) {
    while (BitCount_ > 0) {
      Writer_->PutByte(static_cast<uint8_t>(BitBucket_));
      BitBucket_ >>= 8;
      BitCount_ -= 8;
    }
  }
}

// The flag is set first because TLZWEncoder::EmitCode reads it right after sending the clear at
// the old width, to fall back to the initial width.
void TGIFEncoder::EmitClear() {
  JustCleared_ = true;
  EmitCode(ClearCode_);
}

// String table.
TLZWCodeTable::TLZWCodeTable(int Shift) : Shift_(Shift) {
  TranslateOutOfMemory([&] { Codes_.assign(size_t{4096} << Shift, 0); });
}

void TLZWCodeTable::Clear() {
  for (int i = 0; i < UsedCount_; ++i) Codes_[Used_[static_cast<size_t>(i)]] = 0;
  UsedCount_ = 0;
}

// LZW.
void TLZWEncoder::EmitCode(int Code) {
  TGIFEncoder::EmitCode(Code);
  if (NextCode_ > CodeLimit_ || JustCleared_) {
    if (JustCleared_) {
      CodeWidth_ = InitialCodeWidth_;
      CodeLimit_ = (1 << InitialCodeWidth_) - 1;
      JustCleared_ = false;
    } else {
      ++CodeWidth_;
      CodeLimit_ = CodeWidth_ == 12 ? 4096 : (1 << CodeWidth_) - 1;
    }
  }
}

void TLZWEncoder::EmitClear() {
  TGIFEncoder::EmitClear();
  Table_->Clear();
  NextCode_ = FirstFreeCode_;
}

// Prefix is the code of the longest string matched so far. On a miss it goes out, the longer
// string gets the next code and matching restarts at the pixel. With code size 2, pixels 1 1 1
// give 4, 1, 6 and the end code 5.
void TLZWEncoder::EncodePixels() {
  // Pixels are checked against IndexLimit, which fits the code size in every frame
  // the picture writes; a larger limit gets room for any byte. A table kept for the
  // frames of a picture has room for any byte, so that frames of smaller code sizes
  // use it too instead of each making and zeroing one of its own.
  const int shift = IndexLimit_ > (1 << CodeSize_) ? 8 : CodeSize_;
  if (KeptTable && *KeptTable && (*KeptTable)->Shift() >= shift)
    Table_ = std::move(*KeptTable);
  else
    Table_ = std::make_unique<TLZWCodeTable>(KeptTable ? 8 : shift);
  // Its entries are emptied by the clear each frame starts with.
  struct TableReset {
    std::unique_ptr<TLZWCodeTable>& Table;
    std::unique_ptr<TLZWCodeTable>* Kept;
    ~TableReset() {
      if (Kept)
        *Kept = std::move(Table);
      else
        Table.reset();
    }
  } reset{Table_, KeptTable};
  EmitClear();
  TLZWCodeTable& table = *Table_;
  TGIFWriter& writer = *Writer_;
  const int limit = IndexLimit_;
  // The packer's state lives in locals through the hot loop and goes back to the
  // members only around a clear. The bucket never holds bits above its count, so
  // a new code is simply or-ed in above them.
  uint32_t bucket = BitBucket_;
  int bits = BitCount_;
  int width = CodeWidth_;
  int widthLimit = CodeLimit_;
  int next = NextCode_;
  bool first = true;
  int prefix = 0;
  WalkPixels([&](const uint8_t* p, int64_t n) {
    const uint8_t* end = p + n;
    if (first) {
      if (*p >= limit) BadPixel();
      prefix = *p++;
      first = false;
    }
    for (; p < end; ++p) {
      const int pixel = *p;
      if (pixel >= limit) BadPixel();
      const int code = table.Find(prefix, pixel);
      if (code != 0) {
        prefix = code;
        continue;
      }
      // Never the end code and never just after a clear here: the plain packing serves.
      bucket |= static_cast<uint32_t>(prefix) << bits;
      bits += width;
      while (bits >= 8) {
        writer.PutByte(static_cast<uint8_t>(bucket));
        bucket >>= 8;
        bits -= 8;
      }
      // Numbering here runs one entry ahead of a decoder's, hence the test for greater. With code
      // size 2 it starts at 6 with limit 7, so the third code, sent when next is 8, is the last of
      // 3 bits.
      if (next > widthLimit) {
        ++width;
        widthLimit = width == 12 ? 4096 : (1 << width) - 1;
      }
      // Code 4094 is the last one assigned. The next miss clears instead of inserting, and the
      // pixel still starts the next string, so none is lost.
      if (next >= 4095) {
        BitBucket_ = bucket;
        BitCount_ = bits;
        CodeWidth_ = width;
        CodeLimit_ = widthLimit;
        EmitClear();
        bucket = BitBucket_;
        bits = BitCount_;
        width = CodeWidth_;
        widthLimit = CodeLimit_;
        next = NextCode_;
      } else {
        table.Insert(prefix, pixel, next);
        ++next;
      }
      prefix = pixel;
    }
    return true;
  });
  BitBucket_ = bucket;
  BitCount_ = bits;
  CodeWidth_ = width;
  CodeLimit_ = widthLimit;
  NextCode_ = next;
  // The last match is still pending. NextCode_ has to be restored before this call, which may
  // widen the codes for the end code.
  EmitCode(prefix);
}

// Run-length.
int TRLEEncoder::RunCost(int Count, int Limit) {
  // From a cleared table, n codes can stand for strings of 1, 2, up to n pixels, n (n + 1) / 2 in
  // all. A Count of 10 costs 4, and 11 costs 5. Clears between full tables are not counted.
  const int64_t t = static_cast<int64_t>(Limit) * (Limit + 1) / 2;
  int64_t cost = (Count / t) * Limit;
  const int64_t rest = Count % t;
  if (rest > 0) {
    // Smallest n with n (n + 1) >= 2 rest.
    int64_t n = static_cast<int64_t>(std::sqrt(static_cast<double>(2 * rest)));
    while (n * (n + 1) < 2 * rest) ++n;
    while (n > 1 && (n - 1) * n >= 2 * rest) --n;
    cost += n;
  }
  return static_cast<int>(cost);
}

void TRLEEncoder::EmitPlain(int Code) {
  JustCleared_ = false;
  EmitCode(Code);
  ++CodesSinceClear_;
  // The width follows from the codes sent since the clear: with code size 2 it grows after 3
  // codes, then after 3 + 8 = 11. Widening comes before the clear test because the clear code
  // needs the new width too.
  if (CodesSinceClear_ >= WidenAfter_) {
    WidenAfter_ += 1 << CodeWidth_;
    ++CodeWidth_;
  }
  if (CodesSinceClear_ >= ClearAfter_) EmitClear();
}

void TRLEEncoder::EmitClear() {
  WidenAfter_ = InitialWidenAfter_;
  ClearAfter_ = InitialClearAfter_;
  CodesSinceClear_ = 0;
  LongestRunCode_ = 0;
  TGIFEncoder::EmitClear();
  CodeWidth_ = InitialCodeWidth_;
}

void TRLEEncoder::ResetClearAfter() {
  ClearAfter_ = InitialClearAfter_;
  if (CodesSinceClear_ >= ClearAfter_) EmitClear();
}

// Needs a just cleared table. Strings grow by one pixel, and the one of n pixels has code
// FirstFreeCode_ + n - 2. With code size 2, a run of 8 becomes the pixel, 6, 7 and again 6 for the
// last 2. That last code still adds an entry of 4 pixels, hence the increment of LongestRunCode_.
void TRLEEncoder::FlushAfterClear(int Count) {
  ClearAfter_ = RunCodeLimit_;
  RunTablePixel_ = RunPixel_;
  int n = 1;
  while (Count > 0) {
    if (n == 1) {
      LongestRunCode_ = 1;
      EmitPlain(RunPixel_);
      --Count;
    } else if (Count >= n) {
      LongestRunCode_ = n;
      EmitPlain(FirstFreeCode_ + n - 2);
      Count -= n;
    } else if (Count == 1) {
      ++LongestRunCode_;
      EmitPlain(RunPixel_);
      Count = 0;
    } else {
      ++LongestRunCode_;
      EmitPlain(FirstFreeCode_ + Count - 2);
      Count = 0;
    }
    // A clear inside EmitPlain has emptied the table, so the lengths start over at 1.
    n = CodesSinceClear_ == 0 ? 1 : n + 1;
  }
  ResetClearAfter();
}

void TRLEEncoder::FlushPlainOrRestart(int Count) {
  // The 1 is the clear code. A run of 4 costs 3 + 1 and stays plain; a run of 5 costs the same and
  // gets the clear.
  if (RunCost(Count, RunCodeLimit_) + 1 < Count) {
    EmitClear();
    FlushAfterClear(Count);
  } else {
    for (int i = 0; i < Count; ++i) EmitPlain(RunPixel_);
  }
}

// Needs a table built from this same pixel. With code size 2 and a longest string of 4, a run of
// 10 goes out as 8, 8 and 6.
void TRLEEncoder::FlushByRunTable(int Count) {
  int repeats = Count / LongestRunCode_;
  int rest = Count % LongestRunCode_;
  int extra = rest > 0 ? 1 : 0;
  // Repeats stop where the table is full. The last one then triggers a clear, so extra counts that
  // clear and a rebuilt table for the rest.
  if (CodesSinceClear_ + repeats + extra > RunCodeLimit_) {
    repeats = RunCodeLimit_ - CodesSinceClear_;
    rest = Count - repeats * LongestRunCode_;
    extra = 1 + RunCost(rest, RunCodeLimit_);
  }
  if (RunCost(Count, RunCodeLimit_) + 1 < repeats + extra) {
    EmitClear();
    FlushAfterClear(Count);
    return;
  }
  ClearAfter_ = RunCodeLimit_;
  for (int i = 0; i < repeats; ++i) EmitPlain(FirstFreeCode_ + LongestRunCode_ - 2);
  if (rest > 0) {
    if (JustCleared_)
      FlushAfterClear(rest);
    else if (rest == 1)
      EmitPlain(RunPixel_);
    else
      EmitPlain(FirstFreeCode_ + rest - 2);
  }
  ResetClearAfter();
}

void TRLEEncoder::FlushRun(int Count) {
  if (Count == 1)
    EmitPlain(RunPixel_);
  else if (JustCleared_)
    FlushAfterClear(Count);
  else if (LongestRunCode_ >= 2 && RunTablePixel_ == RunPixel_)
    FlushByRunTable(Count);
  else
    FlushPlainOrRestart(Count);
}

void TRLEEncoder::EncodePixels() {
  InitialWidenAfter_ = ClearCode_ - 1;
  // Above code size 3 the clear comes one code before the width would grow, so plain pixels stay
  // at the initial width: at code size 8, after 254 codes, not 255.
  InitialClearAfter_ = CodeSize_ <= 3 ? 9 : ClearCode_ - 2;
  RunCodeLimit_ = 4095 - FirstFreeCode_;
  EmitClear();
  RunPixel_ = -1;
  int length = 0;
  const int limit = IndexLimit_;
  WalkPixels([&](const uint8_t* p, int64_t n) {
    for (const uint8_t* end = p + n; p < end; ++p) {
      const int pixel = *p;
      if (pixel >= limit) BadPixel();
      if (pixel == RunPixel_) {
        // Runs are counted in int; a flush at the limit keeps them in range.
        if (++length == 0x7FFFFFFF) {
          FlushRun(length);
          length = 0;
        }
        continue;
      }
      if (length > 0) FlushRun(length);
      RunPixel_ = pixel;
      length = 1;
    }
    return true;
  });
  if (length > 0) FlushRun(length);
}

std::unique_ptr<TGIFEncoder> CreateEncoder(TCompressionKind Kind) {
  if (Kind == ckRunLength) return std::make_unique<TRLEEncoder>();
  return std::make_unique<TLZWEncoder>();
}

}  // namespace colvarin
