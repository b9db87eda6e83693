#include "gif/GIFDecoder.h"

#include <algorithm>
#include <cstring>

#include "gif/GIFException.h"

namespace colvarin {

TGIFLZWDecoder::TGIFLZWDecoder(TStream& Stream, int CodeSize, TGIFWarning Warning)
    : Stream_(Stream), Warning_(std::move(Warning)), CodeSize_(CodeSize) {
  // The tables hold 4096 entries: a larger clear code cannot be decoded.
  if (CodeSize > 11) throw GIFException(sBadCodeSize);
  CodeWidth_ = CodeSize + 1;
  ClearCode_ = 1 << CodeSize;
  EndCode_ = ClearCode_ + 1;
  NextFree_ = ClearCode_ + 2;
  Threshold_ = 2 * ClearCode_;
  std::memset(Prefix_, 0, sizeof Prefix_);
  std::memset(Suffix_, 0, sizeof Suffix_);
  std::memset(Length_, 0, sizeof Length_);
  StreamSize_ = Stream.Size();
}

void TGIFLZWDecoder::Warn(const char* Message) {
  if (Warning_) Warning_(nullptr, 1, Message);
}

int TGIFLZWDecoder::ReadCode(int Width) {
  if (FirstCall_) {
    FirstCall_ = false;
    return ClearCode_;
  }
  if (CurrentBit_ + Width >= BitEnd_) {
    if (EndOfData_) {
      if (CurrentBit_ >= BitEnd_) Warn(sDecodeTooFewBits);
      return -1;
    }
    Buffer_[0] = Buffer_[ByteCount_ - 2];
    Buffer_[1] = Buffer_[ByteCount_ - 1];
    uint8_t length;
    if (Stream_.Read(&length, 1) != 1) return -1;
    if (length == 0) {
      TerminatorSeen_ = true;
      EndOfData_ = true;
    }
    const int count = ReadBlock(Buffer_ + 2, length);
    ByteCount_ = 2 + count;
    CurrentBit_ = CurrentBit_ - BitEnd_ + 16;
    BitEnd_ = ByteCount_ * 8;
    // A block of one byte may leave the code unfinished: the next block finishes
    // it, when one follows (the terminator stays for the next call).
    if (count == 1 && CurrentBit_ + Width > BitEnd_ && Stream_.Read(&length, 1) == 1) {
      if (length == 0) {
        Stream_.Seek(-1, TSeekOrigin::soCurrent);
      } else {
        ByteCount_ = 3 + ReadBlock(Buffer_ + 3, length);
        BitEnd_ = ByteCount_ * 8;
      }
    }
  }
  // A code may be taken from bytes past a short last block; they are stale but in the buffer.
  const int byte = CurrentBit_ >> 3;
  const uint32_t bits = static_cast<uint32_t>(Buffer_[byte]) | (static_cast<uint32_t>(Buffer_[byte + 1]) << 8) |
                        (static_cast<uint32_t>(Buffer_[byte + 2]) << 16);
  const int code = static_cast<int>((bits >> (CurrentBit_ & 7)) & ((1u << Width) - 1));
  CurrentBit_ += Width;
  return code;
}

int TGIFLZWDecoder::ReadBlock(uint8_t* To, int Length) {
  if (Length == 0) return 0;
  const int64_t left = StreamSize_ - Stream_.Position();
  if (Length > left) {
    Warn(sOutOfData);
    Length = static_cast<int>(std::max<int64_t>(left, 0));
  }
  return static_cast<int>(Stream_.Read(To, Length));
}

void TGIFLZWDecoder::Reset() {
  for (int i = 0; i < ClearCode_; ++i) {
    Prefix_[i] = 0;
    Suffix_[i] = static_cast<uint16_t>(i);
    Length_[i] = 1;
  }
  Odd_ = false;
  std::memset(Prefix_ + ClearCode_, 0, sizeof(uint16_t) * static_cast<size_t>(4096 - ClearCode_));
  std::memset(Suffix_ + ClearCode_, 0, sizeof(uint16_t) * static_cast<size_t>(4096 - ClearCode_));
  CodeWidth_ = CodeSize_ + 1;
  Threshold_ = 2 * ClearCode_;
  NextFree_ = ClearCode_ + 2;
  Top_ = 0;
}

// The entry of Previous's string followed by First, while the table has room; the
// codes widen when it reaches their limit.
inline void TGIFLZWDecoder::AddEntry(int& Next, int& Width, int Previous, int First) {
  if (Next > 4095) return;
  Prefix_[Next] = static_cast<uint16_t>(Previous);
  Suffix_[Next] = static_cast<uint16_t>(First);
  Length_[Next] = static_cast<uint16_t>(Length_[Previous] + 1);
  ++Next;
  if (Next >= Threshold_ && Threshold_ <= 4095) {
    Threshold_ *= 2;
    ++Width;
  }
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
    FirstValue_ = PreviousCode_ = code;
    Odd_ = code >= ClearCode_;
    return code;
  }
  if (code == EndCode_) {
    SkipToTerminator();
    return -2;
  }
  const int incoming = code;
  if (code > NextFree_) Odd_ = true;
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
  AddEntry(NextFree_, CodeWidth_, PreviousCode_, FirstValue_);
  PreviousCode_ = incoming;
  return Stack_[--Top_];
}

// The same steps as Step for the codes of a well-formed table, without the
// stack: a string is written backwards from its last value to its first.
// Anything else (a refill, a clear or end code, a string that does not fit) is
// left to Step.
int64_t TGIFLZWDecoder::Run(uint8_t* Out, int64_t Done, int64_t Count) {
  int bit = CurrentBit_, width = CodeWidth_, next = NextFree_, previous = PreviousCode_, first = FirstValue_;
  const int clear = ClearCode_, end = BitEnd_;
  while (Done < Count && bit + width < end) {
    const int byte = bit >> 3;
    const uint32_t bits = static_cast<uint32_t>(Buffer_[byte]) | (static_cast<uint32_t>(Buffer_[byte + 1]) << 8) |
                          (static_cast<uint32_t>(Buffer_[byte + 2]) << 16);
    const int code = static_cast<int>((bits >> (bit & 7)) & ((1u << width) - 1));
    if (code > next || code == clear || code == clear + 1) break;
    const int length = code < next ? Length_[code] : Length_[previous] + 1;
    if (length > Count - Done) break;
    bit += width;
    uint8_t* p = Out + Done + length - 1;
    int c = code;
    if (code == next) {
      *p-- = static_cast<uint8_t>(first);
      c = previous;
    }
    while (c >= clear) {
      *p-- = static_cast<uint8_t>(Suffix_[c]);
      c = Prefix_[c];
    }
    *p = static_cast<uint8_t>(c);
    first = c;
    Done += length;
    AddEntry(next, width, previous, first);
    previous = code;
  }
  CurrentBit_ = bit;
  CodeWidth_ = width;
  NextFree_ = next;
  PreviousCode_ = previous;
  FirstValue_ = first;
  return Done;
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

int TGIFLZWDecoder::Fill(uint8_t* Out, int64_t Count) {
  int64_t done = 0;
  while (done < Count) {
    if (Top_ > 0) {
      const int64_t n = std::min<int64_t>(Top_, Count - done);
      for (int64_t i = 0; i < n; ++i) Out[done + i] = static_cast<uint8_t>(Stack_[--Top_]);
      done += n;
      continue;
    }
    if (!Odd_ && !FirstCall_) {
      const int64_t before = done;
      done = Run(Out, done, Count);
      if (done != before) continue;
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
