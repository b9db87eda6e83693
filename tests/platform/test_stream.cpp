/*
 * Checks memory, span and file streams against known bytes, and the file stream also against a
 * memory stream given the same steps. Most file cases write their content into a temporary folder,
 * open it through TFileStream and compare positions, sizes, bytes and errors. Because the memory
 * stream serves as the model, its own behaviour is pinned first. Further cases cover sources other
 * than a plain opened file, a FIFO and descriptors opened elsewhere, and the last one covers
 * message formatting.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "StreamModel.h"
#include "support/TestSupport.h"

using namespace colvarin;

TEST(MemoryStream, ReadsWritesSeeksAndGrows) {
  TMemoryStream s;
  s.WriteDWordLE(0x04030201);
  s.WriteWordLE(0x0605);
  EXPECT_EQ(s.Size(), 6);
  EXPECT_EQ(s.Position(), 6);
  // Two back from a size of 6 is offset 4, where the 16-bit value was written.
  s.Seek(-2, TSeekOrigin::soEnd);
  EXPECT_EQ(s.ReadWordLE(), 0x0605);
  s.SetPosition(10);  // writing past the end fills the gap with zeros
  s.WriteByte(7);
  // One byte at offset 10 makes the size 11; offsets 6 to 9 are the gap.
  EXPECT_EQ(s.Size(), 11);
  EXPECT_EQ(s.Data()[8], 0);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadDWordLE(), 0x04030201u);
}

TEST(MemoryStream, ShortReadRaisesReadError) {
  TMemoryStream s(std::vector<uint8_t>{1, 2, 3});
  uint8_t buf[4];
  // Read reports how much it got and does not raise when the stream ends early; ReadBuffer below
  // insists on the full count.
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
  // The refused write has not moved the position, so the first byte is still next.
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
    // Creating over the existing file must drop its 8 bytes. The enclosing scopes close each
    // stream before the name is opened again.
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
    // On Linux a folder can be opened read-only without an error, so EISDIR takes more than a
    // plain open to detect.
    TFileStream f(dir.Path().string(), fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.SystemError(), EISDIR);
  }
  try {
    // Creating a file does not create missing parent folders, and the failure has its own
    // exception type.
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
  // A second thread is needed: opening a FIFO for reading waits for a writer, and 200,000 bytes
  // exceed what a pipe holds by default, so writing must overlap with reading.
  std::thread writer([&] { test::WriteBytes(fifo, bytes); });
  TFileStream f(fifo, fmOpenRead);
  // Joining before the first read works only because the constructor has already drained the FIFO.
  // If reading were put off, the writer would stay blocked and this would hang.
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

namespace {
// Taken from the class, so the steps below keep hitting the buffer's edges if its size changes.
constexpr int64_t kBuf = TFileStream::kReadBufferBytes;
using test::Pattern;
}  // namespace

// The read buffer is invisible: every position, byte and size is the one the
// system gives without it, across its edges, after writes and as the file grows.
TEST(FileStream, TheReadBufferIsInvisible) {
  using S = test::TStep;
  const struct {
    const char* Name;
    std::vector<test::TStep> Steps;
  } cases[] = {
      {"a read across the buffer's end", {{S::Read, kBuf - 10}, {S::Read, 25}, {S::Read, 3}}},
      {"reads larger than the buffer", {{S::Read, 7}, {S::Read, 2 * kBuf + 5}, {S::Read, 3}, {S::Read, kBuf}}},
      {"a seek back into the buffer and out of it",
       {{S::Read, 100}, {S::Seek, 50}, {S::Read, 10}, {S::Seek, -40, TSeekOrigin::soCurrent}, {S::Read, 5},
        {S::Seek, 2 * kBuf}, {S::Read, 10}, {S::Seek, 10}, {S::Read, 10}, {S::Seek, -3, TSeekOrigin::soEnd},
        {S::Read, 10}, {S::Seek, 5}, {S::Read, 1}}},
      {"seeks at the buffer's end and just past it",
       {{S::Read, 1}, {S::Seek, kBuf}, {S::Read, 4}, {S::Seek, kBuf - 2}, {S::Read, 4}, {S::Seek, 0}, {S::Read, 1},
        {S::Seek, kBuf + 1}, {S::Read, 4}}},
      {"a write after reads lands at the logical position",
       {{S::Read, 100}, {S::Write, 5}, {S::Read, 10}, {S::Seek, 90}, {S::Read, 30}, {S::Seek, kBuf - 3},
        {S::Write, 9}, {S::Read, 4}, {S::Seek, kBuf - 8}, {S::Read, 20}}},
      {"a write past the end leaves a gap of zeros", {{S::Read, 3}, {S::Seek, 3 * kBuf + 50}, {S::Write, 4}, {S::Seek, 3 * kBuf}, {S::Read, 100}}},
      {"the size after reads and a file that grows",
       {{S::Read, 10}, {S::Size}, {S::Read, 4 * kBuf}, {S::Read, 1}, {S::Grow, 1000}, {S::Size}, {S::Read, 600},
        {S::Grow, 10}, {S::Read, 1000}, {S::Size}}},
      {"a file that grows while bytes are buffered", {{S::Seek, -20, TSeekOrigin::soEnd}, {S::Read, 5}, {S::Grow, 30}, {S::Read, 100}}},
      {"a size set below the position", {{S::Read, 1000}, {S::SetSize, 500}, {S::Read, 10}, {S::Write, 3}, {S::Seek, 490}, {S::Read, 100}}},
      {"a size set above the position", {{S::Read, 1000}, {S::SetSize, 1200}, {S::Read, 1000}, {S::Size}}},
  };
  // Longer than three buffers and not a multiple of one, so reads need several refills and the
  // last is partial.
  const std::vector<uint8_t> original = Pattern(3 * kBuf + 1234, 1);
  test::TempDir dir;
  const std::string name = dir.File("data.bin");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Written afresh for each case, since steps can overwrite, lengthen or shorten the file.
    test::WriteBytes(name, original);
    TFileStream file(name, fmOpenReadWrite);
    TMemoryStream model(original);
    // Restarted for each case, so that no case depends on those before it.
    unsigned seed = 1;
    for (const test::TStep& step : c.Steps) test::Apply(file, model, step, name, seed);
    file.Close();
    // Compared after closing, by reading the file anew: a write that landed at the wrong offset is
    // found even if no later step read it back.
    EXPECT_EQ(test::ReadBytes(name), model.Data());
  }
}

// What a reader does most: a byte at a time with a position query between.
TEST(FileStream, SmallReadsAndPositionQueriesCostFewSystemCalls) {
  if (test::IoCount("syscr:") < 0) GTEST_SKIP() << "no read count for this process";
  test::TempDir dir;
  const std::string name = dir.File("data.bin");
  // Half a buffer, so a single fill can hold the whole file.
  const std::vector<uint8_t> bytes = Pattern(kBuf / 2, 7);
  test::WriteBytes(name, bytes);
  TFileStream file(name, fmOpenRead);
  // Sampled after opening, so reads made while opening are not counted.
  const long before = test::IoCount("syscr:");
  for (size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(file.Position(), static_cast<int64_t>(i));
    ASSERT_EQ(file.ReadByte(), bytes[i]);
    // Back one and forward one ends where it started, within buffered bytes. Dropping the buffer
    // on either seek would force a new read for each byte.
    file.Seek(-1, TSeekOrigin::soCurrent);
    file.Seek(1, TSeekOrigin::soCurrent);
  }
  // One read fills the buffer, one more finds the end (each piece on its own would be 32,768).
  EXPECT_LE(test::IoCount("syscr:") - before, 8);
}

// A failed seek changes nothing: not the position, not the bytes read after it.
TEST(FileStream, ARefusedSeekKeepsThePosition) {
  test::TempDir dir;
  const std::string name = dir.File("data.bin");
  const std::vector<uint8_t> bytes = Pattern(1000, 3);
  test::WriteBytes(name, bytes);
  TFileStream file(name, fmOpenRead);
  file.SetPosition(10);
  EXPECT_EQ(file.ReadByte(), bytes[10]);
  try {
    // The position is 11 after the read, so the target would be -89.
    file.Seek(-100, TSeekOrigin::soCurrent);
    FAIL() << "seeked before the start";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.SystemError(), EINVAL);
  }
  // Checked along with the next byte, because the reported position and the buffer could drift
  // apart separately.
  EXPECT_EQ(file.Position(), 11);
  EXPECT_EQ(file.ReadByte(), bytes[11]);
}

// A descriptor taken over starts where it stands; a pipe keeps refusing
// positions, and what was read ahead of a refused query is still read.
TEST(FileStream, ADescriptorStartsWhereItStandsAndAPipeLosesNothing) {
  test::TempDir dir;
  const std::string name = dir.File("data.bin");
  const std::vector<uint8_t> bytes = Pattern(1000, 5);
  test::WriteBytes(name, bytes);
  const int fd = ::open(name.c_str(), O_RDONLY);
  // Moved before the stream exists, so a stream that assumed offset 0 would report the wrong
  // position and byte.
  ASSERT_EQ(::lseek(fd, 300, SEEK_SET), 300);
  // The descriptor is handed over and is not closed by the test; the same holds for the pipe's
  // reading end below.
  TFileStream file(fd, name);
  EXPECT_EQ(file.Position(), 300);
  EXPECT_EQ(file.ReadByte(), bytes[300]);
  EXPECT_EQ(file.Size(), 1000);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // A hundred bytes fit in the pipe, so this does not wait for a reader. Closing the writing end
  // then lets the reader meet the end of the data.
  ASSERT_EQ(::write(ends[1], bytes.data(), 100), 100);
  ::close(ends[1]);
  TFileStream pipe(ends[0], "pipe");
  uint8_t first[10];
  // Asking for 10 may pull more than 10 into the buffer; those extra bytes are what the refused
  // queries must not discard.
  pipe.ReadBuffer(first, 10);
  EXPECT_THROW(pipe.Size(), EStreamError);
  EXPECT_THROW(pipe.Position(), EStreamError);
  std::vector<uint8_t> rest(200);
  // Trimmed to the count returned: 200 are asked for, but only 90 of the 100 remain.
  rest.resize(static_cast<size_t>(pipe.Read(rest.data(), 200)));
  EXPECT_EQ(rest, std::vector<uint8_t>(bytes.begin() + 10, bytes.begin() + 100));
}

TEST(Format, ReplacesArgumentsInOrder) {
  EXPECT_EQ(Format("Impossible d'affecter %s à %s", {"TFoo", "TBar"}), "Impossible d'affecter TFoo à TBar");
  // Arguments are text even for %d, and %% prints a percent sign without using one up.
  EXPECT_EQ(Format("%d%% (%s)", {"50", "x"}), "50% (x)");
  // A placeholder with no argument left becomes empty text.
  EXPECT_EQ(Format("%s and %s", {"one"}), "one and ");
}
