// Writing a file so that it never exists half-written: the data goes to a
// temporary file beside the destination, which replaces the destination only
// once it is complete and on the disk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Stream.h"

namespace colvarin {

// Calls Write with a stream on a temporary file in the destination's folder and,
// when it returns, moves that file over FileName; returns the bytes written.
// The stream gathers small writes into large ones (TBufferedWriter), and costs
// no system call to tell its position.
// The temporary file has no name where the file system allows it (O_TMPFILE),
// so a process killed while writing leaves nothing behind. When Write raises
// or the file cannot be completed, the temporary file is removed, an existing
// file of that name stays as it was, and the error passes on (EFCreateError
// when the temporary file cannot be made, EWriteError when the data cannot be
// stored), with the system's reason and the file it concerns.
// An existing FileName that cannot be written (no write permission) is left
// alone: EFCreateError before anything is written.
// A symbolic link is followed: its target is replaced, in the target's folder,
// and the link stays. An existing device, FIFO or socket is written straight
// into, without a temporary file.
int64_t SaveFileAtomically(const std::string& FileName, const std::function<void(TStream&)>& Write);

// The same into an open descriptor, such as standard output, which stays open.
int64_t SaveToDescriptor(int Fd, const std::string& Name, const std::function<void(TStream&)>& Write);

}  // namespace colvarin
