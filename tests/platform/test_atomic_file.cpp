/*
 * Checks that SaveFileAtomically either replaces a file completely or leaves the folder as it was.
 * Each test passes a callback that writes to the stream or throws, then compares the bytes on
 * disk. Counting the folder's entries as well reveals a leftover temporary file, which the content
 * alone would not show.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "support/TestSupport.h"

using namespace colvarin;

namespace {
// A default-constructed directory iterator is the end marker, so the distance is the number of
// direct entries.
size_t FilesIn(const std::filesystem::path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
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
