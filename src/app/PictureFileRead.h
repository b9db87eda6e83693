// A picture file as the windows read it on their worker, and the error they show
// when it cannot be read: the reader's own words, then the file.
#pragma once

#include <memory>
#include <string>

namespace colvarin {

class TGraphic;
class TWorkProgress;

// The file read through the extension table; the reader's progress goes to Progress.
std::unique_ptr<TGraphic> ReadPictureFile(const std::string& FileName, TWorkProgress& Progress);

std::string OpenFailureMessage(const std::string& ReaderMessage, const std::string& FileName);

// In a catch block: raises the error being handled again with the file's name in its
// message, keeping its kind (an invalid picture stays one; EAbort stays silent).
[[noreturn]] void RaiseOpenFailure(const std::string& FileName);

}  // namespace colvarin
