#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/BufferedWriter.h"
#include "platform/Exceptions.h"

namespace colvarin {

namespace {

std::string FolderOf(const std::string& FileName) {
  const size_t slash = FileName.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : FileName.substr(0, slash);
}

std::string InFolder(const std::string& Folder, const std::string& Name) {
  return (Folder == "/" ? std::string() : Folder) + "/" + Name;
}

[[noreturn]] void CannotCreate(const std::string& FileName, int Error, const std::string& Concerned) {
  throw EFCreateError(Format(SFCreateError, {FileName}), Error, Concerned);
}

// Where a chain of symbolic links ends (FileName itself when it is no link); the
// end need not exist yet, so a dangling link names the file to make.
std::string LinkTarget(const std::string& FileName) {
  std::string path = FileName;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<size_t>(n) >= text.size()) CannotCreate(FileName, n < 0 ? errno : ENAMETOOLONG, path);
    const std::string target(text.data(), static_cast<size_t>(n));
    path = target.front() == '/' ? target : InFolder(FolderOf(path), target);
  }
  CannotCreate(FileName, ELOOP, FileName);
}

// A file that is there but may not be written: the rename would go through
// (the folder decides it), so it is refused here. A file with no write bit is
// read-only even for the superuser, as the user who made it so meant.
bool ReadOnly(const struct stat& Existing, const std::string& FileName) {
  return (Existing.st_mode & 0222) == 0 || ::access(FileName.c_str(), W_OK) != 0;
}

std::string HiddenName(const std::string& Folder) {
  static thread_local std::mt19937 random{std::random_device{}()};
  char name[32];
  std::snprintf(name, sizeof name, ".colvarin-%08x", static_cast<unsigned>(random()));
  return InFolder(Folder, name);
}

// The file being written: without a name until it is complete where the system
// can do so, else under a hidden name beside the destination.
class TTemporaryFile {
public:
  TTemporaryFile(const std::string& FileName, const std::string& Target, const struct stat* Existing)
      : FileName_(FileName), Target_(Target) {
    const std::string folder = FolderOf(Target);
    int fd = -1;
    if (::access("/proc/self/fd", X_OK) == 0) {
      fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) CannotCreate(FileName, errno, Target);
    }
    if (fd < 0) {
      std::string pattern = InFolder(folder, ".colvarin-XXXXXX");
      std::vector<char> name(pattern.begin(), pattern.end());
      name.push_back('\0');
      fd = ::mkstemp(name.data());
      if (fd < 0) CannotCreate(FileName, errno, Target);
      Named_ = name.data();
      if (!Existing) {
        // mkstemp makes 0600; a new file gets the usual permissions.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
      }
    }
    // Keep the permissions of the file being replaced.
    if (Existing) ::fchmod(fd, Existing->st_mode & 07777);
    Stream_ = std::make_unique<TFileStream>(fd, Target);
  }

  ~TTemporaryFile() {
    Stream_.reset();  // an unnamed file vanishes with its descriptor
    if (!Named_.empty()) ::unlink(Named_.c_str());
  }

  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  TFileStream& Stream() { return *Stream_; }

  // Puts the complete file in place of the target.
  void Commit() {
    WithWriteReason(*Stream_, Target_, [&] { Stream_->Flush(); });
    if (Named_.empty()) {
      const std::string self = "/proc/self/fd/" + std::to_string(Stream_->Handle());
      // A new file appears complete under its name at once; an existing one is
      // replaced through a hidden link, as rename is the only atomic replacement.
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, Target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        WithWriteReason(*Stream_, Target_, [&] { Stream_->Close(); });
        return;
      }
      if (errno != EEXIST) CannotCreate(FileName_, errno, Target_);
      for (int attempt = 0; Named_.empty(); ++attempt) {
        const std::string hidden = HiddenName(FolderOf(Target_));
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0)
          Named_ = hidden;
        else if (errno != EEXIST || attempt == 100)
          CannotCreate(FileName_, errno, Target_);
      }
    }
    WithWriteReason(*Stream_, Target_, [&] { Stream_->Close(); });
    if (::rename(Named_.c_str(), Target_.c_str()) != 0) CannotCreate(FileName_, errno, Target_);
    Named_.clear();
  }

private:
  std::string FileName_, Target_;
  std::string Named_;  // the hidden name while there is one
  std::unique_ptr<TFileStream> Stream_;
};

// Writes into a descriptor of its own, closed at the end.
int64_t WriteThrough(int Fd, const std::string& Name, const std::function<void(TStream&)>& Write) {
  TFileStream stream(Fd, Name);
  WithWriteReason(stream, Name, [&] {
    TBufferedWriter buffered(stream);
    Write(buffered);
    buffered.Flush();
    stream.Close();
  });
  return stream.Written();
}

}  // namespace

int64_t SaveFileAtomically(const std::string& FileName, const std::function<void(TStream&)>& Write) {
  const std::string target = LinkTarget(FileName);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) CannotCreate(FileName, EISDIR, target);
  if (exists && !S_ISREG(existing.st_mode)) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) CannotCreate(FileName, errno, target);
    return WriteThrough(fd, target, Write);
  }
  if (exists && ReadOnly(existing, target)) CannotCreate(FileName, EACCES, target);
  TTemporaryFile temporary(FileName, target, exists ? &existing : nullptr);
  WithWriteReason(temporary.Stream(), target, [&] {
    TBufferedWriter buffered(temporary.Stream());
    Write(buffered);
    buffered.Flush();
  });
  temporary.Commit();
  return temporary.Stream().Written();
}

int64_t SaveToDescriptor(int Fd, const std::string& Name, const std::function<void(TStream&)>& Write) {
  const int fd = ::fcntl(Fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) CannotCreate(Name, errno, Name);
  return WriteThrough(fd, Name, Write);
}

}  // namespace colvarin
