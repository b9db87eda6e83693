/*
 * Makes the input for converter runs over many files and reads back what they leave. Bitmaps are
 * generated from a formula and their paths can go into a list file; afterwards the GIFs of a
 * folder are loaded by name, and a report is checked by a Python script whose NUL-separated answer
 * is parsed into a Report.
 */
#include "cli/ManyPictures.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Bitmap.h"
#include "support/ConverterRun.h"

namespace colvarin::test {

std::vector<std::string> MakePictures(const std::string& Folder, int Count, int W, int H) {
  std::filesystem::create_directories(Folder);
  std::vector<std::string> names;
  for (int i = 0; i < Count; ++i) {
    TBitmap b(W, H, pf24bit);
    // The casts wrap at 256, and i shifts each channel by its own step: picture 1 at (2, 3) gets
    // red 27, green 24 and blue 30.
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        b.SetPixel(x, y, RGB(static_cast<uint8_t>(x * 5 + i * 17), static_cast<uint8_t>(y * 7 + i * 3),
                             static_cast<uint8_t>((x ^ y) + i * 29)));
    names.push_back(Folder + "/" + std::to_string(i) + ".bmp");
    b.SaveToFile(names.back());
  }
  return names;
}

void WriteList(const std::string& FileName, const std::vector<std::string>& Names, bool Null) {
  std::ofstream out(FileName, std::ios::binary);
  for (const std::string& name : Names) out << name << (Null ? '\0' : '\n');
}

std::map<std::string, std::vector<uint8_t>> GifsIn(const std::string& Folder) {
  std::map<std::string, std::vector<uint8_t>> gifs;
  // Subfolders are not entered, and the extension must match in case.
  for (const auto& entry : std::filesystem::directory_iterator(Folder))
    if (entry.path().extension() == ".gif") gifs[entry.path().filename().string()] = ReadBytes(entry.path().string());
  return gifs;
}

Report ReadReport(const std::string& FileName) {
  const TempDir dir;
  const std::string script = dir.File("check.py"), out = dir.File("out");
  // Each line alone must parse to an object with every field; prints input NUL status NUL.
  std::ofstream(script) << "import json, sys\n"
                           "keys = {'input','output','status','error','width','height','bytes','milliseconds'}\n"
                           "for line in open(sys.argv[1], 'rb').read().decode('utf-8').split('\\n')[:-1]:\n"
                           "    o = json.loads(line)\n"
                           "    assert set(o) == keys, line\n"
                           "    sys.stdout.write(o['input'] + '\\0' + o['status'] + '\\0')\n";
  Report report;
  // Errors go to the same file as the output, so a failed assertion's traceback becomes Problem
  // while Valid stays false.
  if (Run("/usr/bin/python3 '" + script + "' '" + FileName + "' >'" + out + "' 2>&1") != 0) {
    report.Problem = FileText(out);
    return report;
  }
  std::istringstream fields(FileText(out));
  std::string input, status;
  // An input listed twice counts as two lines but keeps only its last status.
  while (std::getline(fields, input, '\0') && std::getline(fields, status, '\0')) {
    ++report.Lines;
    report.Status[input] = status;
  }
  report.Valid = true;
  return report;
}

}  // namespace colvarin::test
