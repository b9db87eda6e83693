// Helpers shared by the test programs: fixture paths, temporary folders and
// running the independent tools that serve as oracles.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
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

// A character device for a test to write into: a node of its own in Dir with the
// system device's numbers when the test may make one, so that a fault never replaces
// the system's; otherwise /dev/<Name> itself, which a user without that right cannot
// replace either.
std::string CharacterDevice(const TempDir& Dir, const std::string& Name, unsigned Major, unsigned Minor);

// Runs a shell command; returns its exit status.
int Run(const std::string& Command);
// True when the program is on PATH.
bool HaveTool(const std::string& Program);

// The oracle name for Pillow (Debian's /usr/bin/python3 with PIL) in MissingOracles.
inline constexpr std::string_view kPillow = "Pillow";
// The oracles of the list that this machine lacks, separated by spaces; empty when all are there.
std::string MissingOracles(std::initializer_list<std::string_view> Oracles);
// True when COLVARIN_REQUIRE_ORACLES is set to anything but 0 (CI sets it).
bool OraclesRequired();

}  // namespace colvarin::test

// Skips the test when one of the oracles is missing; in a run that requires the
// oracles (CI), fails it instead, so that a comparison never silently goes away.
#define COLVARIN_NEED_ORACLES(...)                                                                   \
  if (const std::string colvarin_missing_ = ::colvarin::test::MissingOracles({__VA_ARGS__});       \
      colvarin_missing_.empty()) {                                                                 \
  } else if (::colvarin::test::OraclesRequired())                                                  \
    GTEST_FAIL() << "oracle missing and COLVARIN_REQUIRE_ORACLES is set: " << colvarin_missing_;   \
  else                                                                                             \
    GTEST_SKIP() << "oracle missing: " << colvarin_missing_

namespace colvarin::test {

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
