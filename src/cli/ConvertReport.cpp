/*
 * Writes the report: ReportLine builds a complete JSON line for a job, and TReportFile appends it
 * to a file or standard output. Names and messages pass through Quoted, which checks their bytes
 * with Utf8Length. The newline is part of the line, so text and line end go out in the same write.
 */
#include "cli/ConvertReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/Exceptions.h"

namespace colvarin {

namespace {

// The length of the UTF-8 sequence at Text[I], 0 when it is not a valid one.
size_t Utf8Length(const std::string& Text, size_t I) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(Text[k]); };
  const unsigned char lead = byte(I);
  size_t length = 0;
  unsigned minimum = 0, code = 0;
  // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 lie past U+10FFFF, so
  // neither is accepted.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, minimum = 0x80, code = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, minimum = 0x800, code = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, minimum = 0x10000, code = lead & 0x07;
  else return 0;
  if (I + length > Text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(I + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(I + k) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // The minimum refuses overlong forms: E0 80 AF decodes to 0x2F, under the 0x800 that three bytes
  // must reach.
  return code >= minimum && code <= 0x10FFFF && !surrogate ? length : 0;
}

std::string Quoted(const std::string& Text) {
  std::string out = "\"";
  for (size_t i = 0; i < Text.size();) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    if (c >= 0x80) {
      const size_t length = Utf8Length(Text, i);
      out += length ? Text.substr(i, length) : "\xEF\xBF\xBD";
      // After a bad byte only that byte is skipped, so valid text right behind it is kept.
      i += length ? length : 1;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out + "\"";
}

const char* StatusName(TReportStatus Status) {
  switch (Status) {
    case TReportStatus::Converted: return "converted";
    case TReportStatus::Skipped: return "skipped";
    case TReportStatus::Failed: break;
  }
  return "failed";
}

}  // namespace

std::string ReportLine(const TConvertJob& Job, TReportStatus Status, const std::string& Error) {
  const bool converted = Status == TReportStatus::Converted;
  std::string line = "{\"input\":" + Quoted(Job.Input) + ",\"output\":" + Quoted(Job.Output) + ",\"status\":\"" +
                     StatusName(Status) + "\",\"error\":" + (Error.empty() ? "null" : Quoted(Error));
  line += ",\"width\":" + (converted ? std::to_string(Job.Width) : "null");
  line += ",\"height\":" + (converted ? std::to_string(Job.Height) : "null");
  // Unlike width and height, the byte count is 0 rather than null when nothing was converted.
  line += ",\"bytes\":" + std::to_string(converted ? Job.Bytes : 0);
  line += ",\"milliseconds\":" + std::to_string(Job.Milliseconds) + "}\n";
  return line;
}

TReportFile::TReportFile(const std::string& FileName) {
  if (FileName == "-") {
    // Owned_ stays false, so the destructor leaves standard output open.
    Fd_ = STDOUT_FILENO;
    return;
  }
  Fd_ = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (Fd_ < 0) throw EFCreateError(Format(SFCreateError, {FileName}), errno, FileName);
  Owned_ = true;
}

TReportFile::~TReportFile() {
  if (Owned_) ::close(Fd_);
}

bool TReportFile::Write(const std::string& Line) {
  for (;;) {
    const ssize_t n = ::write(Fd_, Line.data(), Line.size());
    // An interrupted write has written nothing, so repeating it cannot double the line.
    if (n < 0 && errno == EINTR) continue;
    // A line cut short by the system is not retried: the rest would land after
    // another process's line.
    if (n != static_cast<ssize_t>(Line.size()) && n >= 0) errno = EIO;
    return n == static_cast<ssize_t>(Line.size());
  }
}

}  // namespace colvarin
