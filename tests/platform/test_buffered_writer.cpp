#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "platform/BufferedWriter.h"
#include "platform/Exceptions.h"
#include "StreamModel.h"
#include "support/TestSupport.h"

using namespace colvarin;

namespace {
constexpr int64_t kBuf = TBufferedWriter::kBufferBytes;
using test::Pattern;
}  // namespace

// Gathered writes reach the file as if each went straight to it, whatever a
// writer does between them: patch what it wrote, read it back, ask the size.
TEST(BufferedWriter, TheFileEndsAsIfEveryWriteWentStraightToIt) {
  using S = test::TStep;
  const struct {
    const char* Name;
    std::vector<test::TStep> Steps;
  } cases[] = {
      {"small writes across the buffer's end", {{S::Write, kBuf - 3}, {S::Write, 10}, {S::Write, 1}}},
      {"writes larger than the buffer", {{S::Write, 5}, {S::Write, 2 * kBuf + 1}, {S::Write, 7}, {S::Write, kBuf}}},
      {"a length patched in after its data",
       {{S::Write, 10}, {S::Write, 4}, {S::Write, 300}, {S::Seek, 10}, {S::Write, 4}, {S::Seek, 0, TSeekOrigin::soEnd},
        {S::Write, 20}}},
      {"a seek to where it stands, and relative ones",
       {{S::Write, 100}, {S::Seek, 100}, {S::Write, 5}, {S::Seek, -50, TSeekOrigin::soCurrent}, {S::Write, 10},
        {S::Seek, 30, TSeekOrigin::soCurrent}, {S::Write, 40}}},
      {"reads between writes", {{S::Write, 200}, {S::Seek, 50}, {S::Read, 20}, {S::Write, 30}, {S::Read, 500}, {S::Write, 3}}},
      {"sizes between writes", {{S::Write, 99}, {S::Size}, {S::Write, kBuf}, {S::Size}, {S::SetSize, 150}, {S::Write, 9}, {S::Size}}},
      {"a gap past the end", {{S::Write, 8}, {S::Seek, kBuf + 100}, {S::Write, 8}, {S::Size}}},
  };
  test::TempDir dir;
  const std::string name = dir.File("out.bin");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream model;
    int64_t flushed = 0, written = 0;
    {
      TFileStream file(name, fmCreate);
      TBufferedWriter writer(file);
      unsigned seed = 0;
      for (const test::TStep& step : c.Steps) {
        written += test::Apply(writer, model, step, name, seed);
        }
      writer.Flush();
      flushed = file.Written();
      file.Close();
    }
    EXPECT_EQ(test::ReadBytes(name), model.Data());
    EXPECT_EQ(flushed, written);
  }
}

// Saving is many small writes (a GIF's sub-blocks, a position query between).
TEST(BufferedWriter, SmallWritesBecomeFewSystemCalls) {
  if (test::IoCount("syscw:") < 0) GTEST_SKIP() << "no write count for this process";
  test::TempDir dir;
  const std::string name = dir.File("out.bin");
  TFileStream file(name, fmCreate);
  TBufferedWriter writer(file);
  const std::vector<uint8_t> block = Pattern(255, 1);
  std::fflush(nullptr);  // the count is the process's: nothing else of ours may write meanwhile
  const long before = test::IoCount("syscw:");
  for (int i = 0; i < 1000; ++i) {
    writer.WriteByte(255);
    writer.WriteBuffer(block);
    ASSERT_EQ(writer.Position(), (i + 1) * 256);
  }
  writer.Flush();
  // One write per full buffer and the last one, 4 (each piece on its own would be 2000).
  EXPECT_LE(test::IoCount("syscw:") - before, 8);
  EXPECT_EQ(file.Written(), 256000);
}

// The system's refusal is never lost: it is raised when the buffer is written,
// be it on its own account or at the final flush.
TEST(BufferedWriter, AFullDeviceIsReportedAtTheFlush) {
  test::TempDir dir;
  const std::string full = test::CharacterDevice(dir, "full", 1, 7);
  for (const int64_t size : {int64_t{4}, kBuf - 1, 3 * kBuf + 5}) {
    SCOPED_TRACE(size);
    TFileStream file(full, fmOpenWrite);
    TBufferedWriter writer(file);
    EXPECT_THROW(
        {
          for (int64_t i = 0; i < size; ++i) writer.WriteByte(1);
          writer.Flush();
        },
        EWriteError);
    EXPECT_EQ(file.LastError(), ENOSPC);
    EXPECT_EQ(file.Written(), 0);
  }
}

// A pipe has no position: a writer that asks learns it (and keeps its table to
// itself), and the bytes still arrive in order.
TEST(BufferedWriter, APipeRefusesPositionsAndKeepsTheOrder) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::vector<uint8_t> received;
  std::thread reader([&] {
    uint8_t chunk[4096];
    for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) received.insert(received.end(), chunk, chunk + n);
    ::close(ends[0]);
  });
  const std::vector<uint8_t> bytes = Pattern(3 * kBuf, 2);
  {
    TFileStream pipe(ends[1], "pipe");
    TBufferedWriter writer(pipe);
    writer.WriteBuffer(std::span(bytes).first(100));
    EXPECT_THROW(writer.Position(), EStreamError);
    writer.WriteBuffer(std::span(bytes).subspan(100));
    writer.Flush();
    pipe.Close();
  }
  reader.join();
  EXPECT_EQ(received, bytes);
}

// A file written in place: the old content goes, the new one arrives whole, and
// what the system refuses is told with its reason and the file.
TEST(BufferedWriter, AFileWrittenInPlaceArrivesWholeOrSaysWhy) {
  test::TempDir dir;
  const std::string name = dir.File("out.pcx"), full = test::CharacterDevice(dir, "full", 1, 7);
  test::WriteBytes(name, Pattern(5 * kBuf, 9));
  const std::vector<uint8_t> bytes = Pattern(kBuf + 77, 4);
  const auto write = [&](TStream& s) {
    for (const uint8_t b : bytes) s.WriteByte(b);
  };
  WriteNewFile(name, write);
  EXPECT_EQ(test::ReadBytes(name), bytes);
  try {
    WriteNewFile(full, write);
    ADD_FAILURE() << "a full device took the bytes";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.SystemError(), ENOSPC);
    EXPECT_EQ(e.FileName(), full);
  }
  EXPECT_THROW(WriteNewFile(dir.File("no/folder.pcx"), write), EFCreateError);
}
