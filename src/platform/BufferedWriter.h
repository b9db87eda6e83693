// Gathering the small writes of a file being saved into large ones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Stream.h"

namespace colvarin {

// Writes into Target a buffer at a time. A read, a seek elsewhere or a change of
// size first writes what is gathered; a position query costs nothing. Nothing
// is sure to be in Target until Flush returns: the owner calls it before it takes
// the data as saved. What was never flushed is dropped with the stream, as it
// only happens when the save is failing.
class TBufferedWriter : public TStream {
public:
  explicit TBufferedWriter(TFileStream& Target);
  TBufferedWriter(const TBufferedWriter&) = delete;
  TBufferedWriter& operator=(const TBufferedWriter&) = delete;

  std::string ClassName() const override { return "TBufferedWriter"; }
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;
  // Hands what is gathered to Target; raises EWriteError (as Target's WriteBuffer)
  // when it does not take all of it.
  void Flush();

  static constexpr int kBufferBytes = 1 << 16;

private:
  TFileStream& Target_;
  // Target's position before the gathered bytes, when it has one.
  bool Seekable_ = true;
  int64_t Base_ = 0;
  std::unique_ptr<uint8_t[]> Buffer_;
  int Length_ = 0;
};

// Runs Step, which writes to File: an EWriteError without the system's reason
// learns it (File's last error) and the file it concerns.
template <class F>
void WithWriteReason(TFileStream& File, const std::string& Concerned, F&& Step) {
  try {
    Step();
  } catch (const EWriteError& e) {
    if (e.SystemError() != 0) throw;
    throw EWriteError(e.Message(), File.LastError(), Concerned);
  }
}

// Creates (or empties) FileName and calls Write with a buffered stream on it,
// then writes out what is gathered and closes the file: EFCreateError when the
// file cannot be made, EWriteError (with the system's reason and the file) when
// a byte cannot be stored or the system reports at the close that data was lost.
void WriteNewFile(const std::string& FileName, const std::function<void(TStream&)>& Write);

}  // namespace colvarin
