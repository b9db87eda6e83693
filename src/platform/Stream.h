// Byte streams: the abstract stream, files and growable memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace colvarin {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
  std::string ClassName() const override { return "TStream"; }

  // Read and Write move up to Count bytes and return how many moved.
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t NewSize);
  // Bytes left from the position to the end.
  int64_t Remaining() { return Size() - Position(); }

  // Raise EReadError / EWriteError unless exactly Count bytes move.
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  void ReadBuffer(std::span<uint8_t> Buffer) { ReadBuffer(Buffer.data(), static_cast<int64_t>(Buffer.size())); }
  void WriteBuffer(std::span<const uint8_t> Buffer) {
    WriteBuffer(Buffer.data(), static_cast<int64_t>(Buffer.size()));
  }
  uint8_t ReadByte();
  uint16_t ReadWordLE();
  uint32_t ReadDWordLE();
  void WriteByte(uint8_t Value) { WriteBuffer(&Value, 1); }
  void WriteWordLE(uint16_t Value);
  void WriteDWordLE(uint32_t Value);

  // Copies Count bytes from Source at its position (Count 0: from its start to its end).
  int64_t CopyFrom(TStream& Source, int64_t Count);
};

enum TFileMode : unsigned {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareDenyWrite = 0x0020,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

class TMemoryStream;

// The most a file that cannot seek (a pipe, a FIFO, a terminal) may hold: such a
// file is read into memory when it is opened, so that readers can seek in it.
inline constexpr int64_t kMaxUnseekableBytes = int64_t{256} << 20;

// A file opened for reading (fmOpenRead), writing, or created and truncated
// (fmCreate). Opening raises EFOpenError, creating EFCreateError, each with the
// system's reason. A file opened for reading that cannot seek is read whole into
// memory first (at most kMaxUnseekableBytes).
// Reads go through a buffer of kReadBufferBytes, so that the small reads and
// position queries of a reader cost no system call; every position seen, and
// where a write lands, is as if each read went to the system. Writes go
// straight to the system (TBufferedWriter gathers them).
class TFileStream : public TStream {
public:
  TFileStream(const std::string& FileName, unsigned Mode);
  // Takes over a descriptor that is already open.
  TFileStream(int Fd, const std::string& FileName);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::string ClassName() const override { return "TFileStream"; }
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;
  const std::string& FileName() const { return FileName_; }
  // Flushes to the disk; raises EWriteError when the system reports a failure.
  void Flush();
  // Closes now, raising EWriteError when the system reports that data was lost.
  void Close();
  // The descriptor, -1 once closed.
  int Handle() const { return Fd_; }
  // The system's error of the last read or write that moved fewer bytes than asked, else 0.
  int LastError() const { return LastError_; }
  // Bytes written through this stream so far.
  int64_t Written() const { return Written_; }

  static constexpr int kReadBufferBytes = 1 << 16;

private:
  void HoldUnseekable();
  void Probe();
  // Reads into Out up to Count bytes, until at least Enough are there or the file ends.
  int64_t ReadDirect(uint8_t* Out, int64_t Count, int64_t Enough);
  // Moves the system's offset to the logical position and empties the buffer;
  // false (with errno) when the system refuses.
  bool Settle();

  std::string FileName_;
  int Fd_ = -1;
  int LastError_ = 0;
  int64_t Written_ = 0;
  std::unique_ptr<TMemoryStream> Held_;  // the content of a file that cannot seek
  bool Seekable_ = false, Regular_ = false;
  // Buffer_ holds the file's bytes from offset BufferStart_ on, BufferLength_ of
  // them; the logical position is BufferStart_ + BufferPos_ and the system's
  // offset BufferStart_ + BufferLength_.
  std::unique_ptr<uint8_t[]> Buffer_;
  int64_t BufferStart_ = 0;
  int BufferLength_ = 0, BufferPos_ = 0;
};

// Memory that grows as it is written.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> Data) : Data_(std::move(Data)) {}

  std::string ClassName() const override { return "TMemoryStream"; }
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(Data_.size()); }
  void SetSize(int64_t NewSize) override;

  uint8_t* Memory() { return Data_.data(); }
  const uint8_t* Memory() const { return Data_.data(); }
  std::span<const uint8_t> Bytes() const { return Data_; }
  const std::vector<uint8_t>& Data() const { return Data_; }
  std::vector<uint8_t> TakeData();
  void Clear();
  void LoadFromStream(TStream& Stream);
  void LoadFromFile(const std::string& FileName);
  void SaveToStream(TStream& Stream) const;
  void SaveToFile(const std::string& FileName) const;

private:
  std::vector<uint8_t> Data_;
  int64_t Position_ = 0;
};

// A read-only view of bytes owned by someone else.
class TSpanStream : public TStream {
public:
  explicit TSpanStream(std::span<const uint8_t> Data) : Data_(Data) {}
  std::string ClassName() const override { return "TSpanStream"; }
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(Data_.size()); }

private:
  std::span<const uint8_t> Data_;
  int64_t Position_ = 0;
};

// Reads a whole file into memory; raises EFOpenError when it cannot be opened.
std::vector<uint8_t> ReadFileBytes(const std::string& FileName);

}  // namespace colvarin
