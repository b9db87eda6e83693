/*
 * Gathers writes in a 64 KB buffer placed in front of a file stream and passes them on together.
 * Write fills the buffer, and Flush empties it before a read, a real seek or a size call reaches
 * the target. On a seekable target, Base_ plus Length_ is the position the caller sees, so a path
 * that moves the target must update Base_ too.
 */
#include "platform/BufferedWriter.h"

#include <cstring>

#include "platform/Exceptions.h"

namespace colvarin {

TBufferedWriter::TBufferedWriter(TFileStream& Target) : Target_(Target) {
  try {
    Base_ = Target.Position();
  } catch (const EStreamError&) {
    Seekable_ = false;  // a pipe: every position query goes to Target, which refuses it
  }
}

void TBufferedWriter::Flush() {
  if (Length_ == 0) return;
  const int length = Length_;
  // Emptied before the write: if WriteBuffer raises, a later Flush does not send the same bytes
  // again.
  Length_ = 0;
  Base_ += length;
  Target_.WriteBuffer(Buffer_.get(), length);
}

int64_t TBufferedWriter::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  // With 65,000 bytes gathered, 536 remain free, so a write of 1,000 flushes first and then starts
  // the buffer afresh.
  if (Count > kBufferBytes - Length_) {
    Flush();
    if (Count >= kBufferBytes) {
      const int64_t n = Target_.Write(Buffer, Count);
      Base_ += n;
      return n;
    }
  }
  if (!Buffer_) Buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kBufferBytes);
  std::memcpy(Buffer_.get() + Length_, Buffer, static_cast<size_t>(Count));
  Length_ += static_cast<int>(Count);
  return Count;
}

int64_t TBufferedWriter::Read(void* Buffer, int64_t Count) {
  Flush();
  const int64_t n = Target_.Read(Buffer, Count);
  Base_ += n;
  return n;
}

int64_t TBufferedWriter::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t here = Base_ + Length_;
  if (Seekable_ && ((Origin == TSeekOrigin::soCurrent && Offset == 0) ||
                    (Origin == TSeekOrigin::soBeginning && Offset == here)))
    return here;
  Flush();
  Base_ = Target_.Seek(Offset, Origin);
  return Base_;
}

int64_t TBufferedWriter::Size() {
  Flush();
  return Target_.Size();
}

void TBufferedWriter::SetSize(int64_t NewSize) {
  Flush();
  Target_.SetSize(NewSize);
  if (Seekable_) Base_ = Target_.Position();
}

void WriteNewFile(const std::string& FileName, const std::function<void(TStream&)>& Write) {
  TFileStream file(FileName, fmCreate);
  WithWriteReason(file, FileName, [&] {
    TBufferedWriter buffered(file);
    Write(buffered);
    buffered.Flush();
    file.Close();
  });
}

}  // namespace colvarin
