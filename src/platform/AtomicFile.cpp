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

std::string FolderOf(const std::string& FileName) {
  const size_t slash = FileName.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : FileName.substr(0, slash);
}

// A file that is there but may not be written: the rename would go through
// (the folder decides it), so it is refused here. A file with no write bit is
// read-only even for the superuser, as the user who made it so meant.
bool ExistsReadOnly(const std::string& FileName) {
  struct stat existing {};
  if (::stat(FileName.c_str(), &existing) != 0) return false;
  return (existing.st_mode & 0222) == 0 || ::access(FileName.c_str(), W_OK) != 0;
}

}  // namespace

void SaveFileAtomically(const std::string& FileName, const std::function<void(TStream&)>& Write) {
  if (ExistsReadOnly(FileName)) throw EFCreateError(Format(SFCreateError, {FileName}));
  const std::string folder = FolderOf(FileName);
  std::string pattern = (folder == "/" ? std::string() : folder) + "/.colvarin-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw EFCreateError(Format(SFCreateError, {FileName}));
  const std::string temporary(name.data());
  TFileStream stream(fd, temporary);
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
    Write(stream);
    stream.Flush();
    stream.Close();
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  if (::rename(temporary.c_str(), FileName.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw EFCreateError(Format(SFCreateError, {FileName}));
  }
}

}  // namespace colvarin
