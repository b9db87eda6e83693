// Where colvarin-convert reads and writes: links, FIFOs, devices and standard
// output as outputs, pipes as inputs, and the system's reason when a write fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <thread>

#include "platform/Bitmap.h"
#include "support/ConverterRun.h"
#include "support/TestSupport.h"

namespace colvarin {
namespace {

namespace fs = std::filesystem;

// A small picture and the GIF the converter makes of it as a plain file.
struct Sample {
  test::TempDir Dir;
  std::string Input = Dir.File("in.bmp");
  std::vector<uint8_t> Gif;

  Sample() {
    TBitmap b(40, 30, pf24bit);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) b.SetPixel(x, y, RGB(static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 77));
    b.SaveToFile(Input);
    const test::ConverterRun run = test::RunConverter("-q " + Input + " -o " + Dir.File("plain.gif"));
    EXPECT_EQ(run.Status, 0) << run.Err;
    Gif = test::ReadBytes(Dir.File("plain.gif"));
  }
};

TEST(ConvertIO, ALinkHasItsTargetReplacedAndStaysALink) {
  Sample s;
  fs::create_directories(s.Dir.Path() / "real");
  test::WriteBytes(s.Dir.File("real/out.gif"), {'o', 'l', 'd'});
  fs::create_symlink("real/out.gif", s.Dir.Path() / "link.gif");
  const test::ConverterRun run = test::RunConverter("-q " + s.Input + " -o " + s.Dir.File("link.gif"));
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(fs::is_symlink(s.Dir.Path() / "link.gif"));
  EXPECT_EQ(test::ReadBytes(s.Dir.File("real/out.gif")), s.Gif);
}

TEST(ConvertIO, AFifoAndStandardOutputGetTheGifStraight) {
  Sample s;
  const std::string fifo = s.Dir.File("pipe.gif");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<uint8_t> received;
  std::thread reader([&] { received = test::ReadBytes(fifo); });
  const test::ConverterRun toFifo = test::RunConverter("-q " + s.Input + " -o " + fifo);
  reader.join();
  EXPECT_EQ(toFifo.Status, 0) << toFifo.Err;
  EXPECT_EQ(received, s.Gif);
  EXPECT_TRUE(fs::is_fifo(fifo));

  const test::ConverterRun toStdout = test::RunConverter("-q " + s.Input + " -o -");
  EXPECT_EQ(toStdout.Status, 0) << toStdout.Err;
  EXPECT_EQ(std::vector<uint8_t>(toStdout.Out.begin(), toStdout.Out.end()), s.Gif);
}

TEST(ConvertIO, AFullDeviceIsNamedWithTheReason) {
  Sample s;
  const std::string full = test::CharacterDevice(s.Dir, "full", 1, 7);
  const test::ConverterRun run = test::RunConverter("-q " + s.Input + " -o " + full);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "colvarin-convert: " + s.Input + ": Erreur d'écriture du flux (" + full +
                         ": No space left on device)\n");
  EXPECT_TRUE(fs::is_character_file(full));
}

// A file size limit refuses the write as a full disk would: the old GIF stays,
// no temporary is left, and the message says why.
TEST(ConvertIO, ARefusedWriteKeepsTheOldGifAndSaysWhy) {
  Sample s;
  const std::string out = s.Dir.File("in.gif");
  test::WriteBytes(out, {'o', 'l', 'd'});
  const int status = test::Run("sh -c \"trap '' XFSZ; ulimit -f 1; exec " + std::string(COLVARIN_CONVERT) + " -q " +
                               s.Input + "\" 2>" + s.Dir.File("err.txt"));
  EXPECT_EQ(status, 1);
  EXPECT_THAT(test::FileText(s.Dir.File("err.txt")),
              testing::HasSubstr(s.Input + ": Erreur d'écriture du flux (" + out + ": File too large)"));
  EXPECT_EQ(test::ReadBytes(out), (std::vector<uint8_t>{'o', 'l', 'd'}));
  for (const auto& entry : fs::directory_iterator(s.Dir.Path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// An input that cannot seek is read into memory first: a FIFO named as a BMP,
// and a pipe on standard input (/dev/stdin or -), read as a file without extension.
TEST(ConvertIO, AFifoOrAPipeIsReadAsAFile) {
  Sample s;
  const std::string fifo = s.Dir.File("feed.bmp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<uint8_t> bmp = test::ReadBytes(s.Input);
  std::thread writer([&] { test::WriteBytes(fifo, bmp); });
  const test::ConverterRun fromFifo = test::RunConverter("-q " + fifo + " -o " + s.Dir.File("fifo.gif"));
  writer.join();
  ASSERT_EQ(fromFifo.Status, 0) << fromFifo.Err;
  EXPECT_EQ(test::ReadBytes(s.Dir.File("fifo.gif")), s.Gif);

  for (const char* name : {"/dev/stdin", "-"}) {
    SCOPED_TRACE(name);
    const std::string out = s.Dir.File("piped.gif");
    ASSERT_EQ(test::Run("cat " + s.Input + " | " + std::string(COLVARIN_CONVERT) + " -q " + name + " -o " + out), 0);
    EXPECT_EQ(test::ReadBytes(out), s.Gif);
    std::filesystem::remove(out);
  }
  // Standard input to standard output, and standard input without -o has no GIF name.
  const test::ConverterRun through = test::RunConverter("-q - -o -", s.Input);
  EXPECT_EQ(through.Status, 0) << through.Err;
  EXPECT_EQ(std::vector<uint8_t>(through.Out.begin(), through.Out.end()), s.Gif);
  const test::ConverterRun unnamed = test::RunConverter("-q -", s.Input);
  EXPECT_EQ(unnamed.Status, 1);
  EXPECT_EQ(unnamed.Err,
            "colvarin-convert: -: a picture on standard input has no file name for its GIF; use -o (- for standard output)\n");
}

}  // namespace
}  // namespace colvarin
