// Helpers shared by the test programs: fixture paths, temporary folders and
// running the independent tools that serve as oracles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace colvarin::test {

// tests/fixtures/<Name>.
std::string FixturePath(const std::string& Name);

// A fresh folder removed at destruction.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return Path_; }
  std::string File(const std::string& Name) const { return (Path_ / Name).string(); }

private:
  std::filesystem::path Path_;
};

// Runs a shell command; returns its exit status.
int Run(const std::string& Command);
// True when the program is on PATH.
bool HaveTool(const std::string& Program);

std::vector<uint8_t> ReadBytes(const std::string& FileName);
void WriteBytes(const std::string& FileName, const std::vector<uint8_t>& Bytes);

// Pixels of a binary PPM/PGM (P6 or P5, maxval 255) as RGB triples; throws on other input.
struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;  // Width * Height * 3
};
RgbImage ReadPnm(const std::string& FileName);

}  // namespace colvarin::test
