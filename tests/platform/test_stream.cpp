#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <thread>

#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"

using namespace colvarin;

TEST(MemoryStream, ReadsWritesSeeksAndGrows) {
  TMemoryStream s;
  s.WriteDWordLE(0x04030201);
  s.WriteWordLE(0x0605);
  EXPECT_EQ(s.Size(), 6);
  EXPECT_EQ(s.Position(), 6);
  s.Seek(-2, TSeekOrigin::soEnd);
  EXPECT_EQ(s.ReadWordLE(), 0x0605);
  s.SetPosition(10);  // writing past the end fills the gap with zeros
  s.WriteByte(7);
  EXPECT_EQ(s.Size(), 11);
  EXPECT_EQ(s.Data()[8], 0);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadDWordLE(), 0x04030201u);
}

TEST(MemoryStream, ShortReadRaisesReadError) {
  TMemoryStream s(std::vector<uint8_t>{1, 2, 3});
  uint8_t buf[4];
  EXPECT_EQ(s.Read(buf, 4), 3);
  s.SetPosition(1);
  try {
    s.ReadBuffer(buf, 3);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Erreur de lecture du flux");
  }
}

TEST(SpanStream, RefusesWrites) {
  const std::vector<uint8_t> data{1, 2};
  TSpanStream s(data);
  EXPECT_THROW(s.WriteByte(1), EWriteError);
  EXPECT_EQ(s.ReadByte(), 1);
}

TEST(FileStream, CreateTruncatesAndOpenReads) {
  test::TempDir dir;
  const std::string name = dir.File("a.bin");
  {
    TFileStream f(name, fmCreate);
    f.WriteDWordLE(0xAABBCCDD);
    f.WriteDWordLE(1);
  }
  {
    TFileStream f(name, fmCreate);
    f.WriteByte(9);
  }
  TFileStream f(name, fmOpenRead);
  EXPECT_EQ(f.Size(), 1);
  EXPECT_EQ(f.ReadByte(), 9);
  EXPECT_THROW(f.ReadByte(), EReadError);
}

TEST(FileStream, MissingFileAndFolderRaiseOpenErrorsNamingTheFile) {
  test::TempDir dir;
  const std::string missing = dir.File("missing.bmp");
  try {
    TFileStream f(missing, fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + missing);
    EXPECT_EQ(e.SystemError(), ENOENT);
    EXPECT_EQ(e.FileName(), missing);
  }
  try {
    TFileStream f(dir.Path().string(), fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.SystemError(), EISDIR);
  }
  try {
    TFileStream f(dir.File("no/such/folder.gif"), fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.SystemError(), ENOENT);
  }
}

// Readers seek: a FIFO is read whole when it is opened, then read like a file.
TEST(FileStream, AFifoIsHeldInMemoryAndSeeks) {
  test::TempDir dir;
  const std::string fifo = dir.File("feed.bmp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<uint8_t> bytes(200000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  std::thread writer([&] { test::WriteBytes(fifo, bytes); });
  TFileStream f(fifo, fmOpenRead);
  writer.join();
  EXPECT_EQ(f.Size(), static_cast<int64_t>(bytes.size()));
  f.SetPosition(150000);
  EXPECT_EQ(f.ReadByte(), bytes[150000]);
  f.Seek(-2, TSeekOrigin::soEnd);
  EXPECT_EQ(f.ReadWordLE(), bytes[bytes.size() - 2] | (bytes.back() << 8));
  f.SetPosition(0);
  std::vector<uint8_t> back(bytes.size());
  f.ReadBuffer(back);
  EXPECT_EQ(back, bytes);
}

TEST(Format, ReplacesArgumentsInOrder) {
  EXPECT_EQ(Format("Impossible d'affecter %s à %s", {"TFoo", "TBar"}), "Impossible d'affecter TFoo à TBar");
  EXPECT_EQ(Format("%d%% (%s)", {"50", "x"}), "50% (x)");
  EXPECT_EQ(Format("%s and %s", {"one"}), "one and ");
}
