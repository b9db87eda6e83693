/*
 * Moves bytes through one interface over files, growable memory and borrowed spans. The typed and
 * exact-count helpers of the base class rest on the virtual Read, Write and Seek, and turn a short
 * transfer into an exception. The file stream reads ahead, so the system's offset can run past the
 * logical position; Settle brings them together before a write, a resize or a seek that leaves the
 * buffer. Files opened for reading that are neither regular nor block devices are drained into a
 * memory stream, which then answers reads, seeks and size queries.
 */
#include "platform/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

// Measures by seeking to the end and back, so it needs a seekable stream and leaves the position
// where it was.
int64_t TStream::Size() {
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { throw EStreamError(SSeekNotImplemented); }

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  // A zero count never reaches Read, so an empty vector's null pointer is harmless. On a short
  // read the bytes that did arrive are already consumed.
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(SWriteError);
}

uint8_t TStream::ReadByte() {
  uint8_t b;
  ReadBuffer(&b, 1);
  return b;
}

uint16_t TStream::ReadWordLE() {
  uint8_t b[2];
  ReadBuffer(b, 2);
  // The low byte comes first: 34 12 in the stream gives 0x1234, whatever the byte order of the
  // machine.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TStream::ReadDWordLE() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  // The bytes are widened to unsigned before shifting, as a byte of 0x80 or more shifted by 24
  // would not fit a signed int.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

void TStream::WriteWordLE(uint16_t Value) {
  const uint8_t b[2] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8)};
  WriteBuffer(b, 2);
}

void TStream::WriteDWordLE(uint32_t Value) {
  const uint8_t b[4] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8),
                        static_cast<uint8_t>(Value >> 16), static_cast<uint8_t>(Value >> 24)};
  WriteBuffer(b, 4);
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  // The buffer holds at most 65536 bytes, so a copy of 150000 goes in pieces of 65536, 65536 and
  // 18928. An empty source leaves the count at 0 and skips the loop.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(Count, 1 << 16)));
  int64_t left = Count;
  while (left > 0) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(buffer.size()));
    Source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return Count;
}

// ---- TFileStream

TFileStream::TFileStream(const std::string& FileName, unsigned Mode) : FileName_(FileName) {
  // Creation is tested first because fmCreate has its low two bits clear and would otherwise look
  // like fmOpenRead.
  if ((Mode & 0xFF00) == fmCreate) {
    Fd_ = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (Fd_ < 0) throw EFCreateError(Format(SFCreateError, {FileName}), errno, FileName);
    Probe();
    return;
  }
  int flags = O_RDONLY;
  if ((Mode & 3) == fmOpenWrite) flags = O_WRONLY;
  if ((Mode & 3) == fmOpenReadWrite) flags = O_RDWR;
  Fd_ = ::open(FileName.c_str(), flags | O_CLOEXEC);
  if (Fd_ < 0) throw EFOpenError(Format(SFOpenError, {FileName}), errno, FileName);
  struct stat st {};
  // Opening a directory read-only succeeds on POSIX systems, so it is turned down here. The error
  // is saved before close, which may change errno.
  const int error = ::fstat(Fd_, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (error != 0) {
    ::close(Fd_);
    // The destructor does not run when a constructor throws, so the descriptor has to be closed by
    // hand on this path.
    Fd_ = -1;
    throw EFOpenError(Format(SFOpenError, {FileName}), error, FileName);
  }
  if (flags == O_RDONLY && !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode))
    HoldUnseekable();
  else
    Probe();
}

TFileStream::TFileStream(int Fd, const std::string& FileName) : FileName_(FileName), Fd_(Fd) { Probe(); }

// Where the descriptor stands, and whether its size can be asked without moving it.
void TFileStream::Probe() {
  const off_t at = Fd_ >= 0 ? ::lseek(Fd_, 0, SEEK_CUR) : -1;
  Seekable_ = at >= 0;
  // A descriptor taken over from elsewhere may already stand in mid-file, so the logical position
  // starts at its current offset.
  BufferStart_ = Seekable_ ? at : 0;
  struct stat st {};
  Regular_ = Seekable_ && ::fstat(Fd_, &st) == 0 && S_ISREG(st.st_mode);
}

TFileStream::~TFileStream() {
  if (Fd_ >= 0) ::close(Fd_);
}

// Reads until end of file, so opening a pipe waits until its writers have closed it.
void TFileStream::HoldUnseekable() {
  Held_ = std::make_unique<TMemoryStream>();
  std::vector<uint8_t> chunk(1 << 16);
  for (;;) {
    const ssize_t n = ::read(Fd_, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    // The limit is checked before the chunk is stored: exactly kMaxUnseekableBytes is accepted,
    // one byte more raises EFBIG.
    const int error = n < 0 ? errno : Held_->Size() + n > kMaxUnseekableBytes ? EFBIG : 0;
    if (error != 0) {
      ::close(Fd_);
      Fd_ = -1;
      throw EFOpenError(Format(SFOpenError, {FileName_}), error, FileName_);
    }
    if (n == 0) break;
    Held_->WriteBuffer(chunk.data(), n);
  }
  Held_->SetPosition(0);
}

void TFileStream::Close() {
  const int fd = Fd_;
  // Cleared before the system call, so the destructor cannot close the same number again even if
  // this throws. A second Close does nothing.
  Fd_ = -1;
  Buffer_.reset();
  BufferLength_ = BufferPos_ = 0;
  if (fd >= 0 && ::close(fd) != 0) throw EWriteError(SWriteError, errno, FileName_);
}

// Count is the room in Out and Enough the point at which to stop. With Enough below Count, a pipe
// or terminal returns once the request is met instead of blocking to fill the buffer. On an error,
// the bytes read so far are still returned.
int64_t TFileStream::ReadDirect(uint8_t* Out, int64_t Count, int64_t Enough) {
  int64_t done = 0;
  while (done < Enough) {
    const ssize_t n = ::read(Fd_, Out + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) LastError_ = errno;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  if (Held_) return Held_->Read(Buffer, Count);
  if (Count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(Buffer);
  // Serves what is buffered first. With 100 bytes left and 70000 asked, 100 are copied here and
  // the other 69900, at least a full buffer, go straight to the caller's memory.
  const int64_t buffered = std::min<int64_t>(Count, BufferLength_ - BufferPos_);
  if (buffered > 0) {
    std::memcpy(out, Buffer_.get() + BufferPos_, static_cast<size_t>(buffered));
    BufferPos_ += static_cast<int>(buffered);
    if (buffered == Count) return Count;
  }
  // The buffer is used up: the system's offset is the logical position.
  BufferStart_ += BufferLength_;
  BufferLength_ = BufferPos_ = 0;
  const int64_t left = Count - buffered;
  if (left >= kReadBufferBytes) {
    const int64_t n = ReadDirect(out + buffered, left, left);
    BufferStart_ += n;
    return buffered + n;
  }
  if (!Buffer_) Buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kReadBufferBytes);
  // Asks for a whole buffer but settles for the bytes still needed; whatever extra arrives serves
  // later reads.
  BufferLength_ = static_cast<int>(ReadDirect(Buffer_.get(), kReadBufferBytes, left));
  const int n = static_cast<int>(std::min<int64_t>(left, BufferLength_));
  std::memcpy(out + buffered, Buffer_.get(), static_cast<size_t>(n));
  BufferPos_ = n;
  return buffered + n;
}

bool TFileStream::Settle() {
  // The reads and writes of a pipe or a socket do not share an offset: what was read stays.
  if (!Seekable_) return true;
  // After reading 10 bytes of a full buffer at offset 0 the system stands at 65536, so it is moved
  // back to 10. A buffer read to its end needs no call, since both positions already agree.
  if (BufferPos_ != BufferLength_ && ::lseek(Fd_, static_cast<off_t>(BufferStart_ + BufferPos_), SEEK_SET) < 0)
    return false;
  BufferStart_ += BufferPos_;
  BufferLength_ = BufferPos_ = 0;
  return true;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  // Without this step the bytes would land after the read-ahead instead of at the logical
  // position.
  if (!Settle()) {
    LastError_ = errno;
    return 0;
  }
  const auto* in = static_cast<const uint8_t*>(Buffer);
  int64_t done = 0;
  // The system may accept only part of the data, so the loop carries on with the rest. After a
  // failure the count tells how much was written, and WriteBuffer turns the shortfall into
  // EWriteError.
  while (done < Count) {
    const ssize_t n = ::write(Fd_, in + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) LastError_ = errno;
    if (n <= 0) break;
    done += n;
  }
  Written_ += done;
  BufferStart_ += done;
  return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Held_) return Held_->Seek(Offset, Origin);
  int64_t target = 0;
  // A target inside the buffer, its end included, only moves BufferPos_, which is why asking for
  // the position costs no system call. Seeks from the end go to the system because the file's
  // length may have changed. A sum that overflows also goes there.
  if (Seekable_ && Origin != TSeekOrigin::soEnd &&
      !__builtin_add_overflow(Origin == TSeekOrigin::soCurrent ? BufferStart_ + BufferPos_ : 0, Offset, &target) &&
      target >= BufferStart_ && target <= BufferStart_ + BufferLength_) {
    BufferPos_ = static_cast<int>(target - BufferStart_);
    return target;
  }
  // The system decides the rest, from the offset it would have without the buffer.
  if (!Settle()) throw EStreamError(SSeekNotImplemented, errno, FileName_);
  const int whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : Origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const off_t r = ::lseek(Fd_, static_cast<off_t>(Offset), whence);
  if (r < 0) throw EStreamError(SSeekNotImplemented, errno, FileName_);
  BufferStart_ = r;
  return r;
}

int64_t TFileStream::Size() {
  if (Held_) return Held_->Size();
  // For a regular file fstat gives the length without moving the offset, so the read buffer
  // survives a size query. Others, such as block devices, are measured by seeking.
  if (!Regular_) return TStream::Size();
  struct stat st {};
  if (::fstat(Fd_, &st) != 0) throw EStreamError(SSeekNotImplemented, errno, FileName_);
  return st.st_size;
}

void TFileStream::SetSize(int64_t NewSize) {
  // Settling also empties the buffer, so bytes cut off by the truncation cannot be served later.
  if (!Settle()) throw EWriteError(SWriteError, errno, FileName_);
  if (::ftruncate(Fd_, static_cast<off_t>(NewSize)) != 0) throw EWriteError(SWriteError, errno, FileName_);
  // Truncating does not move the offset; without this a later write would leave a gap past the new
  // end.
  if (Position() > NewSize) SetPosition(NewSize);
}

void TFileStream::Flush() {
  // EINVAL and EROFS mean that the descriptor does not support syncing, as with a pipe, and are
  // not treated as lost data.
  if (::fsync(Fd_) != 0 && errno != EINVAL && errno != EROFS) throw EWriteError(SWriteError, errno, FileName_);
}

// ---- memory

namespace {

int64_t ReadMemory(std::span<const uint8_t> Data, int64_t& Position, void* Buffer, int64_t Count) {
  const int64_t size = static_cast<int64_t>(Data.size());
  // The position may lie past the end after a seek or a shrink of nothing more than the caller's
  // choosing; such a read returns 0. With 10 bytes, position 8 and a count of 5, 2 bytes are
  // copied.
  if (Count <= 0 || Position >= size) return 0;
  const int64_t n = std::min(Count, size - Position);
  std::memcpy(Buffer, Data.data() + Position, static_cast<size_t>(n));
  Position += n;
  return n;
}

int64_t SeekMemory(int64_t Size, int64_t& Position, int64_t Offset, TSeekOrigin Origin) {
  int64_t base = 0;
  if (Origin == TSeekOrigin::soCurrent) base = Position;
  if (Origin == TSeekOrigin::soEnd) base = Size;
  // Clamped at zero but not at the size: in 10 bytes, -3 from the end gives 7, -20 gives 0, and +5
  // gives 15.
  Position = std::max<int64_t>(0, base + Offset);
  return Position;
}

}  // namespace

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) { return ReadMemory(Data_, Position_, Buffer, Count); }

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  const int64_t end = Position_ + Count;
  if (end > static_cast<int64_t>(Data_.size())) {
    TranslateOutOfMemory([&] {
      // Capacity at least doubles when it runs out, so many small writes do not each reallocate:
      // with capacity 100, an end of 120 reserves 200. If the position was past the end, resize
      // fills the gap with zeros.
      if (static_cast<size_t>(end) > Data_.capacity())
        Data_.reserve(std::max(static_cast<size_t>(end), Data_.capacity() * 2));
      Data_.resize(static_cast<size_t>(end));
    });
  }
  std::memcpy(Data_.data() + Position_, Buffer, static_cast<size_t>(Count));
  Position_ = end;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  return SeekMemory(static_cast<int64_t>(Data_.size()), Position_, Offset, Origin);
}

void TMemoryStream::SetSize(int64_t NewSize) {
  // A negative size counts as zero, growth adds zero bytes, and the position is pulled back if it
  // falls outside.
  TranslateOutOfMemory([&] { Data_.resize(static_cast<size_t>(std::max<int64_t>(0, NewSize))); });
  Position_ = std::min(Position_, static_cast<int64_t>(Data_.size()));
}

std::vector<uint8_t> TMemoryStream::TakeData() {
  Position_ = 0;
  // Moving hands over the storage without a copy and leaves the stream empty and ready for reuse.
  return std::move(Data_);
}

void TMemoryStream::Clear() {
  Data_.clear();
  Position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
  Stream.SetPosition(0);
  const int64_t n = Stream.Size();
  // The old content is gone before the read starts, so a short source raises EReadError with this
  // stream already resized.
  SetSize(n);
  Position_ = 0;
  Stream.ReadBuffer(Data_.data(), n);
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  // The assignment happens only after the whole file was read, so a failure keeps the old content.
  Data_ = ReadFileBytes(FileName);
  Position_ = 0;
}

void TMemoryStream::SaveToStream(TStream& Stream) const {
  // Saves the whole content from its first byte; the position plays no part and does not move.
  Stream.WriteBuffer(Data_.data(), static_cast<int64_t>(Data_.size()));
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
  TFileStream file(FileName, fmCreate);
  SaveToStream(file);
}

// ---- TSpanStream

int64_t TSpanStream::Read(void* Buffer, int64_t Count) { return ReadMemory(Data_, Position_, Buffer, Count); }

// Reporting zero bytes moved makes WriteBuffer raise EWriteError for any non-zero count.
int64_t TSpanStream::Write(const void*, int64_t) { return 0; }

int64_t TSpanStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  return SeekMemory(static_cast<int64_t>(Data_.size()), Position_, Offset, Origin);
}

std::vector<uint8_t> ReadFileBytes(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  const int64_t size = file.Size();
  std::vector<uint8_t> data = AllocateBytes(size);
  // A file that shrinks after its size was taken raises EReadError rather than returning a partly
  // filled vector.
  file.ReadBuffer(data.data(), size);
  return data;
}

}  // namespace colvarin
