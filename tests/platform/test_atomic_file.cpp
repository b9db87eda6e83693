#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "support/TestSupport.h"

using namespace colvarin;

namespace {
size_t FilesIn(const std::filesystem::path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

// Saves Name under a file size limit of Limit bytes, which the save must pass:
// the system's refusal is raised, with its reason and the file.
void SaveBeyondALimit(rlim_t Limit, const std::string& Name, const std::function<void(TStream&)>& Write) {
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  const rlimit small{Limit, old.rlim_max};
  auto* const previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  try {
    SaveFileAtomically(Name, Write);
    ADD_FAILURE() << "wrote past the limit";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.SystemError(), EFBIG);
    EXPECT_EQ(e.FileName(), Name);
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previous);
}
}  // namespace

TEST(AtomicFile, ReplacesTheFileOnlyWhenTheWriteCompletes) {
  test::TempDir dir;
  const std::string name = dir.File("out.gif");
  test::WriteBytes(name, {1, 2, 3});
  ::chmod(name.c_str(), 0640);
  // Little-endian order writes the low byte first: 0x41, 0x42, 0x43, 0x44, which is "ABCD".
  SaveFileAtomically(name, [](TStream& s) { s.WriteDWordLE(0x44434241); });
  EXPECT_EQ(test::ReadBytes(name), (std::vector<uint8_t>{'A', 'B', 'C', 'D'}));
  struct stat st {};
  ::stat(name.c_str(), &st);
  // The new content must take over the mode set on the old file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  EXPECT_THROW(SaveFileAtomically(name,
                                  [](TStream& s) {
                                    // One byte goes out before the exception, so a partial write
                                    // really exists to be discarded.
                                    s.WriteByte(9);
                                    throw EInvalidGraphic("pixel outside its table");
                                  }),
               EInvalidGraphic);
  EXPECT_EQ(test::ReadBytes(name), (std::vector<uint8_t>{'A', 'B', 'C', 'D'}));
  EXPECT_EQ(FilesIn(dir.Path()), 1u);  // no temporary file left behind
}

TEST(AtomicFile, FailedFirstWriteLeavesNoFile) {
  test::TempDir dir;
  const std::string name = dir.File("new.gif");
  EXPECT_THROW(SaveFileAtomically(name, [](TStream&) { throw EWriteError(SWriteError); }), EWriteError);
  EXPECT_EQ(FilesIn(dir.Path()), 0u);
  try {
    SaveFileAtomically(dir.File("missing/new.gif"), [](TStream&) {});
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Impossible de créer le fichier " + dir.File("missing/new.gif"));
  }
}

// The folder is writable, so a rename would replace the file: a read-only
// destination must be refused before anything is written, whoever runs the test.
TEST(AtomicFile, AReadOnlyDestinationIsLeftAlone) {
  test::TempDir dir;
  const std::string name = dir.File("locked.gif");
  test::WriteBytes(name, {1, 2, 3});
  for (const mode_t mode : {0444, 0400, 0000}) {
    SCOPED_TRACE(mode);
    ::chmod(name.c_str(), mode);
    bool wrote = false;
    try {
      SaveFileAtomically(name, [&](TStream& s) {
        wrote = true;
        s.WriteByte(9);
      });
      ADD_FAILURE() << "replaced a read-only file";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Message(), "Impossible de créer le fichier " + name);
    }
    EXPECT_FALSE(wrote);
    ::chmod(name.c_str(), 0600);
    // The mode was reset just before, since a file with mode 0000 could not be read back by an
    // ordinary user.
    EXPECT_EQ(test::ReadBytes(name), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
  }
}

namespace {

void WriteFour(TStream& s) { s.WriteDWordLE(0x44434241); }
const std::vector<uint8_t> kFour{'A', 'B', 'C', 'D'};

}  // namespace

// A link is followed: its target is replaced in the target's folder, the link stays.
TEST(AtomicFile, ASymbolicLinkHasItsTargetReplaced) {
  struct Case {
    const char* Name;
    std::string Link;  // the link's text; "T" stands for the target folder
    bool TargetExists;
  } cases[] = {
      {"absolute", "T/real.gif", true},
      {"relative", "../targets/real.gif", true},
      {"dangling", "T/real.gif", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "links");
    std::filesystem::create_directories(dir.Path() / "targets");
    const std::string target = dir.File("targets/real.gif"), link = dir.File("links/out.gif");
    if (c.TargetExists) test::WriteBytes(target, {1, 2, 3});
    std::string text = c.Link;
    if (text.rfind("T/", 0) == 0) text = dir.File("targets") + text.substr(1);
    ASSERT_EQ(::symlink(text.c_str(), link.c_str()), 0);
    // A chain of two links ends at the same file.
    ASSERT_EQ(::symlink(link.c_str(), dir.File("links/chain.gif").c_str()), 0);

    EXPECT_EQ(SaveFileAtomically(dir.File("links/chain.gif"), WriteFour), 4);
    EXPECT_EQ(test::ReadBytes(target), kFour);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), text);
    EXPECT_EQ(FilesIn(dir.Path() / "targets"), 1u);
    EXPECT_EQ(FilesIn(dir.Path() / "links"), 2u);
  }
}

TEST(AtomicFile, AFifoIsWrittenStraightInto) {
  test::TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<uint8_t> received;
  std::thread reader([&] { received = test::ReadBytes(fifo); });
  EXPECT_EQ(SaveFileAtomically(fifo, WriteFour), 4);
  reader.join();
  EXPECT_EQ(received, kFour);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(AtomicFile, ADeviceIsWrittenStraightIntoAndAFullOneSaysWhy) {
  test::TempDir dir;
  const std::string null = test::CharacterDevice(dir, "null", 1, 3), full = test::CharacterDevice(dir, "full", 1, 7);
  EXPECT_EQ(SaveFileAtomically(null, WriteFour), 4);
  EXPECT_TRUE(std::filesystem::is_character_file(null));
  try {
    SaveFileAtomically(full, WriteFour);
    ADD_FAILURE() << "a full device took the bytes";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.SystemError(), ENOSPC);
    EXPECT_EQ(e.FileName(), full);
  }
  EXPECT_TRUE(std::filesystem::is_character_file(full));
  // Nothing beside the devices: no temporary was made.
  const auto inDir = [&](const std::string& File) { return File.rfind(dir.Path().string(), 0) == 0; };
  EXPECT_EQ(FilesIn(dir.Path()), static_cast<size_t>(inDir(null) + inDir(full)));
}

// The file being written has no name where the file system allows it, so a
// process killed while writing leaves nothing behind.
TEST(AtomicFile, TheFileBeingWrittenHasNoName) {
  test::TempDir dir;
  const int probe = ::open(dir.Path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files";
  ::close(probe);
  const std::string name = dir.File("out.gif");
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    SaveFileAtomically(name, [&](TStream& s) {
      EXPECT_EQ(FilesIn(dir.Path()), existing ? 1u : 0u);
      WriteFour(s);
    });
    EXPECT_EQ(test::ReadBytes(name), kFour);
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
  }
}

// A write the system refuses (here a file size limit) keeps the old file and
// tells the system's reason and the file.
TEST(AtomicFile, ARefusedWriteKeepsTheOldFileAndSaysWhy) {
  test::TempDir dir;
  const std::string name = dir.File("out.gif");
  test::WriteBytes(name, {1, 2, 3});
  SaveBeyondALimit(1000, name, [](TStream& s) { s.WriteBuffer(std::vector<uint8_t>(5000, 7)); });
  EXPECT_EQ(test::ReadBytes(name), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

// A save made of many small writes, a length patched in between: it arrives
// whole, the count of bytes is right, and a refusal in the middle of it (the
// limit passed while earlier writes are still gathered) is told as at the end.
TEST(AtomicFile, ASaveOfManySmallWritesArrivesWholeOrNotAtAll) {
  test::TempDir dir;
  const std::string name = dir.File("out.gif");
  std::vector<uint8_t> want;
  const auto save = [&](TStream& s) {
    want.clear();
    for (int i = 0; i < 3000; ++i) {
      const std::vector<uint8_t> block(100, static_cast<uint8_t>(i));
      s.WriteBuffer(block);
      want.insert(want.end(), block.begin(), block.end());
    }
    s.SetPosition(1);
    s.WriteWordLE(0xBEEF);
    s.Seek(0, TSeekOrigin::soEnd);
    s.WriteByte(0x3B);
    want[1] = 0xEF, want[2] = 0xBE;
    want.push_back(0x3B);
  };
  EXPECT_EQ(SaveFileAtomically(name, save), 300003);
  EXPECT_EQ(test::ReadBytes(name), want);
  const std::vector<uint8_t> saved = want;

  SaveBeyondALimit(100000, name, save);
  EXPECT_EQ(test::ReadBytes(name), saved);
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}
