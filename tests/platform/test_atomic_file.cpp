#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "support/TestSupport.h"

using namespace colvarin;

namespace {
size_t FilesIn(const std::filesystem::path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}
}  // namespace

TEST(AtomicFile, ReplacesTheFileOnlyWhenTheWriteCompletes) {
  test::TempDir dir;
  const std::string name = dir.File("out.gif");
  test::WriteBytes(name, {1, 2, 3});
  ::chmod(name.c_str(), 0640);
  SaveFileAtomically(name, [](TStream& s) { s.WriteDWordLE(0x44434241); });
  EXPECT_EQ(test::ReadBytes(name), (std::vector<uint8_t>{'A', 'B', 'C', 'D'}));
  struct stat st {};
  ::stat(name.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  EXPECT_THROW(SaveFileAtomically(name,
                                  [](TStream& s) {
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
