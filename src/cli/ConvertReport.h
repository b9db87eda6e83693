// --report: one JSON object per input, one line each, written as each file
// finishes, so that a run over many machines can be checked file by file.
#pragma once

#include <string>

#include "batch/FolderRun.h"

namespace colvarin {

enum class TReportStatus { Converted, Skipped, Failed };

// {"input":..., "output":..., "status":..., "error":..., "width":..., "height":...,
// "bytes":..., "milliseconds":...} and a newline; the size is null unless converted.
// Bytes that are not UTF-8 become U+FFFD, so that every line is valid JSON.
std::string ReportLine(const TConvertJob& Job, TReportStatus Status, const std::string& Error);

// The report's file, opened to append ("-": standard output). Each line goes out
// in one write, so lines of processes appending to the same file do not mix.
class TReportFile {
public:
  // Raises EFCreateError with the system's reason.
  explicit TReportFile(const std::string& FileName);
  ~TReportFile();
  TReportFile(const TReportFile&) = delete;
  TReportFile& operator=(const TReportFile&) = delete;

  // False when the system refused the line (its errno is left in errno).
  bool Write(const std::string& Line);

private:
  int Fd_ = -1;
  bool Owned_ = false;
};

}  // namespace colvarin
