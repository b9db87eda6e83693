/*
 * Expands the LZW codes in the data sub-blocks of a GIF image into pixel values. Fill and
 * NextValue empty Stack_ first and call Step once it runs dry; Step takes a code from ReadCode,
 * which loads one sub-block at a time, and follows the tables back to the start of the string.
 * Values are therefore stacked last first and popped in picture order. Negative results end the
 * decoding: -1 for the end of the data, -2 for the end code.
 */
#include "gif/GIFDecoder.h"

#include <algorithm>
#include <cstring>

#include "gif/GIFException.h"

namespace colvarin {

TGIFLZWDecoder::TGIFLZWDecoder(TStream& Stream, int CodeSize, TGIFWarning Warning)
    : Stream_(Stream), Warning_(std::move(Warning)), CodeSize_(CodeSize) {
  // The tables hold 4096 entries: a larger clear code cannot be decoded.
  if (CodeSize > 11) throw GIFException(sBadCodeSize);
  // With CodeSize 8 the clear code is 256, the end code 257, the first free entry 258, and codes
  // start 9 bits wide.
  CodeWidth_ = CodeSize + 1;
  ClearCode_ = 1 << CodeSize;
  EndCode_ = ClearCode_ + 1;
  NextFree_ = ClearCode_ + 2;
  Threshold_ = 2 * ClearCode_;
  std::memset(Prefix_, 0, sizeof Prefix_);
  std::memset(Suffix_, 0, sizeof Suffix_);
  StreamSize_ = Stream.Size();
}

void TGIFLZWDecoder::Warn(const char* Message) {
  if (Warning_) Warning_(nullptr, 1, Message);
}

int TGIFLZWDecoder::ReadCode(int Width) {
  // The first call makes up a clear code, so Step sets up the tables even when the data does not
  // begin with one; a real one that follows is skipped there.
  if (FirstCall_) {
    FirstCall_ = false;
    return ClearCode_;
  }
  if (CurrentBit_ + Width >= BitEnd_) {
    if (EndOfData_) {
      if (CurrentBit_ >= BitEnd_) Warn(sDecodeTooFewBits);
      return -1;
    }
    // A code can straddle two blocks. At most 12 bits are unread at this point, so the last two
    // bytes are enough to keep.
    Buffer_[0] = Buffer_[ByteCount_ - 2];
    Buffer_[1] = Buffer_[ByteCount_ - 1];
    uint8_t length;
    if (Stream_.Read(&length, 1) != 1) return -1;
    int count = length;
    if (count == 0) {
      TerminatorSeen_ = true;
      EndOfData_ = true;
    } else {
      const int64_t left = StreamSize_ - Stream_.Position();
      if (count > left) {
        Warn(sOutOfData);
        count = static_cast<int>(std::max<int64_t>(left, 0));
      }
    }
    count = static_cast<int>(Stream_.Read(Buffer_ + 2, count));
    ByteCount_ = 2 + count;
    // Moves the position to the kept bytes: at bit 2050 of 2056 six bits are unread, and 2050 -
    // 2056 + 16 = 10 leaves the same six before the new data.
    CurrentBit_ = CurrentBit_ - BitEnd_ + 16;
    BitEnd_ = ByteCount_ * 8;
  }
  // A code may be taken from bytes past a short last block; they are stale but in the buffer.
  const int byte = CurrentBit_ >> 3;
  const uint32_t bits = static_cast<uint32_t>(Buffer_[byte]) | (static_cast<uint32_t>(Buffer_[byte + 1]) << 8) |
                        (static_cast<uint32_t>(Buffer_[byte + 2]) << 16);
  const int code = static_cast<int>((bits >> (CurrentBit_ & 7)) & ((1u << Width) - 1));
  CurrentBit_ += Width;
  return code;
}

void TGIFLZWDecoder::Reset() {
  for (int i = 0; i < ClearCode_; ++i) {
    Prefix_[i] = 0;
    Suffix_[i] = static_cast<uint16_t>(i);
  }
  std::memset(Prefix_ + ClearCode_, 0, sizeof(uint16_t) * static_cast<size_t>(4096 - ClearCode_));
  std::memset(Suffix_ + ClearCode_, 0, sizeof(uint16_t) * static_cast<size_t>(4096 - ClearCode_));
  CodeWidth_ = CodeSize_ + 1;
  Threshold_ = 2 * ClearCode_;
  NextFree_ = ClearCode_ + 2;
  Top_ = 0;
}

// One LZW step with an empty stack: the first value of the string; the rest stays stacked.
int TGIFLZWDecoder::Step() {
  int code = ReadCode(CodeWidth_);
  if (code < 0) return code;
  if (code == ClearCode_) {
    Reset();
    do code = ReadCode(CodeWidth_);
    while (code == ClearCode_);
    if (code < 0) return code;
    // The first code after a clear stands for itself and adds no entry; the next one does.
    FirstValue_ = PreviousCode_ = code;
    return code;
  }
  if (code == EndCode_) {
    SkipToTerminator();
    return -2;
  }
  const int incoming = code;
  // The code is not in the table yet: its string is the previous one followed by that string's
  // first value. That value is stacked first and so comes out last.
  if (code >= NextFree_) {
    Stack_[Top_++] = static_cast<uint16_t>(FirstValue_);
    code = PreviousCode_;
  }
  while (code >= ClearCode_) {
    // Only a loop among table entries can make a string longer than the stack.
    if (Top_ >= kStackSize - 1) throw GIFException(sDecodeCircular);
    Stack_[Top_++] = Suffix_[code];
    if (Prefix_[code] == code) throw GIFException(sDecodeCircular);
    code = Prefix_[code];
  }
  FirstValue_ = code;
  Stack_[Top_++] = static_cast<uint16_t>(code);
  if (NextFree_ <= 4095) {
    Prefix_[NextFree_] = static_cast<uint16_t>(PreviousCode_);
    Suffix_[NextFree_] = static_cast<uint16_t>(FirstValue_);
    ++NextFree_;
    // Codes widen as soon as the next entry would need another bit, up to 12. Once the table is
    // full, entries and width stay as they are until a clear.
    if (NextFree_ >= Threshold_ && Threshold_ <= 4095) {
      Threshold_ *= 2;
      ++CodeWidth_;
    }
  }
  PreviousCode_ = incoming;
  return Stack_[--Top_];
}

void TGIFLZWDecoder::SkipToTerminator() {
  if (TerminatorSeen_) return;
  // Remember that the terminator was seen, so that nothing after the image data is taken for codes.
  for (;;) {
    uint8_t length;
    if (Stream_.Read(&length, 1) != 1) break;
    if (length == 0) {
      TerminatorSeen_ = true;
      EndOfData_ = true;
      break;
    }
    // The seek stops at the end of the stream when a block claims more than is left.
    Stream_.Seek(std::min<int64_t>(length, StreamSize_ - Stream_.Position()), TSeekOrigin::soCurrent);
  }
}

int TGIFLZWDecoder::NextValue() {
  if (Top_ > 0) return Stack_[--Top_];
  return Step();
}

// A string longer than the room left stays on the stack for the next call.
int TGIFLZWDecoder::Fill(uint8_t* Out, int64_t Count) {
  int64_t done = 0;
  while (done < Count) {
    if (Top_ > 0) {
      const int64_t n = std::min<int64_t>(Top_, Count - done);
      for (int64_t i = 0; i < n; ++i) Out[done + i] = static_cast<uint8_t>(Stack_[--Top_]);
      done += n;
      continue;
    }
    const int v = Step();
    if (v < 0) {
      Status_ = v;
      break;
    }
    Out[done++] = static_cast<uint8_t>(v);
  }
  return static_cast<int>(done);
}

}  // namespace colvarin
