/*
 * Gives tests their fixture paths, scratch folders, shell commands and whole-file reads and
 * writes. Run is the base of the tool checks: HaveTool asks the shell through it, and
 * MissingOracles builds its list from both. ReadPnm parses the bytes that ReadBytes loads. Files
 * that cannot be read or written raise runtime_error, while a failed command is only reported
 * through its status.
 */
#include "support/TestSupport.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace colvarin::test {

std::string CharacterDevice(const TempDir& Dir, const std::string& Name, unsigned Major, unsigned Minor) {
  const std::string own = Dir.File(Name);
  // Falls through to the system's device when mknod is refused, and also when Name already exists
  // in Dir.
  if (::mknod(own.c_str(), S_IFCHR | 0666, makedev(Major, Minor)) == 0) return own;
  return "/dev/" + Name;
}

std::string FixturePath(const std::string& Name) {
  // Appended piece by piece: GCC 12 misreads "literal + string" as an overflow (-Warray-bounds).
  std::string path = COLVARIN_FIXTURES;
  path += '/';
  path += Name;
  return path;
}

TempDir::TempDir() {
  std::random_device rd;
  Path_ = std::filesystem::temp_directory_path() / ("colvarin-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(Path_);
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would end the program.
  std::error_code ec;
  std::filesystem::remove_all(Path_, ec);
}

int Run(const std::string& Command) {
  const int status = std::system(Command.c_str());
  // system returns a wait status: exit code 3 arrives as 0x300 and is unpacked to 3. A shell ended
  // by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveTool(const std::string& Program) {
  return Run("command -v " + Program + " >/dev/null 2>&1") == 0;
}

std::string MissingOracles(std::initializer_list<std::string_view> Oracles) {
  std::string missing;
  for (const std::string_view oracle : Oracles) {
    const bool present = oracle == kPillow ? Run("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0
                                           : HaveTool(std::string(oracle));
    if (present) continue;
    if (!missing.empty()) missing += ' ';
    missing += oracle;
  }
  return missing;
}

bool OraclesRequired() {
  const char* value = std::getenv("COLVARIN_REQUIRE_ORACLES");
  // Unset, empty and exactly "0" mean no; "false" or "00" means yes.
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

std::vector<uint8_t> ReadBytes(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + FileName);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& FileName, const std::vector<uint8_t>& Bytes) {
  std::ofstream out(FileName, std::ios::binary);
  out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + FileName);
}

RgbImage ReadPnm(const std::string& FileName) {
  const std::vector<uint8_t> data = ReadBytes(FileName);
  size_t pos = 0;
  auto token = [&]() {
    std::string t;
    while (pos < data.size()) {
      const char c = static_cast<char>(data[pos]);
      if (c == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        // The whitespace that ends a token is left unread, so after maxval pos stands on the
        // single separator. Consuming more would swallow pixel bytes that happen to equal
        // whitespace.
        if (!t.empty()) break;
        ++pos;
      } else {
        t += c;
        ++pos;
      }
    }
    return t;
  };
  const std::string magic = token();
  if (magic != "P6" && magic != "P5") throw std::runtime_error("not a binary PNM: " + FileName);
  RgbImage img;
  img.Width = std::stoi(token());
  img.Height = std::stoi(token());
  if (std::stoi(token()) != 255) throw std::runtime_error("PNM maxval is not 255: " + FileName);
  ++pos;  // the single whitespace after maxval
  const size_t n = static_cast<size_t>(img.Width) * img.Height;
  const size_t channels = magic == "P6" ? 3 : 1;
  if (data.size() < pos + n * channels) throw std::runtime_error("short PNM: " + FileName);
  img.Rgb.resize(n * 3);
  // Grey is copied to all three channels: in a P5 file, pixel 2 fills Rgb[6] to Rgb[8] from the
  // byte at pos + 2.
  for (size_t i = 0; i < n; ++i)
    for (size_t c = 0; c < 3; ++c) img.Rgb[i * 3 + c] = data[pos + i * channels + (channels == 3 ? c : 0)];
  return img;
}

}  // namespace colvarin::test
