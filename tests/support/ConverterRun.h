// Runs the colvarin-convert program built beside the tests (COLVARIN_CONVERT).
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "support/TestSupport.h"

namespace colvarin::test {

struct ConverterRun {
  int Status = -1;
  std::string Out;  // standard output
  std::string Err;  // standard error
};

inline std::string FileText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Arguments are shell words, quoted by the caller where needed. Standard input
// comes from the file StandardInput, or is empty.
inline ConverterRun RunConverter(const std::string& Arguments, const std::string& StandardInput = "/dev/null") {
  const TempDir captures;
  const std::string out = captures.File("stdout"), err = captures.File("stderr");
  ConverterRun run;
  run.Status = Run(std::string(COLVARIN_CONVERT) + " " + Arguments + " <'" + StandardInput + "' >'" + out + "' 2>'" +
                   err + "'");
  run.Out = FileText(out);
  run.Err = FileText(err);
  return run;
}

}  // namespace colvarin::test
