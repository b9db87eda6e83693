#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/Exceptions.h"

namespace colvarin {

namespace {

// A stream on an already opened descriptor.
class TDescriptorStream : public TStream {
public:
  explicit TDescriptorStream(int Fd) : Fd_(Fd) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    const ssize_t n = ::read(Fd_, Buffer, static_cast<size_t>(Count));
    return n < 0 ? 0 : n;
  }
  int64_t Write(const void* Buffer, int64_t Count) override {
    const auto* in = static_cast<const uint8_t*>(Buffer);
    int64_t done = 0;
    while (done < Count) {
      const ssize_t n = ::write(Fd_, in + done, static_cast<size_t>(Count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    return done;
  }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    const int whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET : Origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(Fd_, static_cast<off_t>(Offset), whence);
    if (r < 0) throw EStreamError(SSeekNotImplemented);
    return r;
  }

private:
  int Fd_;
};

std::string FolderOf(const std::string& FileName) {
  const size_t slash = FileName.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : FileName.substr(0, slash);
}

}  // namespace

void SaveFileAtomically(const std::string& FileName, const std::function<void(TStream&)>& Write) {
  const std::string folder = FolderOf(FileName);
  std::string pattern = (folder == "/" ? std::string() : folder) + "/.colvarin-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw EFCreateError(Format(SFCreateError, {FileName}));
  const std::string temporary(name.data());
  try {
    // Keep the permissions of the file being replaced, else the usual ones for a new file.
    struct stat existing {};
    if (::stat(FileName.c_str(), &existing) == 0) {
      ::fchmod(fd, existing.st_mode & 07777);
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
    }
    TDescriptorStream stream(fd);
    Write(stream);
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) throw EWriteError(SWriteError);
    if (::close(fd) != 0) {
      ::unlink(temporary.c_str());
      throw EWriteError(SWriteError);
    }
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::rename(temporary.c_str(), FileName.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw EFCreateError(Format(SFCreateError, {FileName}));
  }
}

}  // namespace colvarin
