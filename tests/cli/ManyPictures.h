// Folders of small pictures for the runs over many files, and their reports.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace colvarin::test {

// Count BMP files named "<i>.bmp" of W x H in Folder, each of its own colours;
// returns their paths in order.
std::vector<std::string> MakePictures(const std::string& Folder, int Count, int W, int H);

// Writes the names one a line (or each ended by NUL) into a list file.
void WriteList(const std::string& FileName, const std::vector<std::string>& Names, bool Null = false);

// The bytes of every GIF in Folder, by file name.
std::map<std::string, std::vector<uint8_t>> GifsIn(const std::string& Folder);

// A --report file read by Python's json module: each line must be one JSON
// object; Entries holds input -> status, and Lines counts them.
struct Report {
  bool Valid = false;
  std::string Problem;
  int Lines = 0;
  std::map<std::string, std::string> Status;
};
Report ReadReport(const std::string& FileName);

}  // namespace colvarin::test
