// The reader classes register under their extensions, in the order that decides
// which class serves an extension, and the PCX clipboard format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Picture.h"
#include "platform/PlatformRegistration.h"
#include "readers/PcxImage.h"
#include "readers/ReaderRegistration.h"

namespace colvarin::test {
namespace {

// One registration flattened to three strings. The defaulted comparison covers all three, so
// comparing two vectors of these checks content and order together.
struct Line {
  std::string Extension, Description, Class;
  bool operator==(const Line&) const = default;
};

// Lets googletest print a readable line when a comparison fails, rather than the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& Out, const Line& L) {
  return Out << L.Extension << " / " << L.Description << " / " << L.Class;
}

// The expected side of the tests: it is built from ExtraReaderFormats, not from what TPicture
// holds, so registering and unregistering can be checked against it.
std::vector<Line> ProgramTable() {
  std::vector<Line> lines;
  for (const TReaderFormat& f : ExtraReaderFormats()) lines.push_back({f.Extension, f.Description, f.GraphicClass.Name});
  return lines;
}

// TPicture keeps its registrations in static state shared by the whole test program. Clearing
// before and after each test keeps the result independent of the order tests run in.
class ReaderRegistration : public testing::Test {
protected:
  void SetUp() override { TPicture::ClearRegistrations(); }
  void TearDown() override { TPicture::ClearRegistrations(); }
};

TEST_F(ReaderRegistration, EachLineMakesItsClassAndIsRegisteredInTheTablesOrder) {
  const std::vector<Line> program = ProgramTable();
  // Creating an object from each entry catches a line whose stored class name and factory
  // disagree.
  for (const TReaderFormat& f : ExtraReaderFormats())
    EXPECT_EQ(f.GraphicClass.Create()->ClassName(), f.GraphicClass.Name) << f.Extension;

  RegisterExtraReaders();
  std::vector<Line> registered;
  for (const TFileFormat& f : TPicture::FileFormats()) registered.push_back({f.Extension, f.Description, f.GraphicClass.Name});
  EXPECT_EQ(registered, program);
}

TEST_F(ReaderRegistration, UnregisteringTheFamilyLeavesThePlatformsBitmap) {
  RegisterPlatformGraphics();
  RegisterExtraReaders();
  RegisterPCXImage();
  UnregisterExtraReaders();
  // Each extension falls in one of three groups: served by the platform's bitmap, by the
  // separately registered PCX class, or by nothing once the family is gone.
  for (const Line& l : ProgramTable()) {
    const auto format = TPicture::FindFileFormat(l.Extension);
    if (l.Class == "TBitmap") {
      ASSERT_TRUE(format) << l;
      EXPECT_EQ(format->GraphicClass.Name, "TBitmap");
    } else if (l.Extension == "pcx") {
      ASSERT_TRUE(format);
      EXPECT_EQ(format->GraphicClass.Name, "TPCXImage") << "the PCX picture class is not of the family";
    } else {
      EXPECT_FALSE(format) << l;
    }
  }
  ASSERT_TRUE(TPicture::FindFileFormat("bmp"));
  EXPECT_EQ(TPicture::FindFileFormat("bmp")->GraphicClass.Name, "TBitmap");
}

// The table asks for both png and PNG, so the lookup has to ignore case.
TEST_F(ReaderRegistration, PngAndPcxClassesAndThePcxClipboardFormat) {
  RegisterPNGObject();
  RegisterPCXImage();
  const struct {
    const char* Extension;
    const char* Class;
    const char* Description;
  } expected[] = {{"png", "TPNGObject", "Portable Network Graphics"},
                  {"PNG", "TPNGObject", "Portable Network Graphics"},
                  {"pcx", "TPCXImage", "PCX V3.0+ image"}};
  for (const auto& e : expected) {
    const auto format = TPicture::FindFileFormat(e.Extension);
    ASSERT_TRUE(format) << e.Extension;
    EXPECT_EQ(format->GraphicClass.Name, e.Class);
    EXPECT_EQ(format->Description, e.Description);
    EXPECT_EQ(format->GraphicClass.Create()->ClassName(), e.Class);
  }
  EXPECT_EQ(GetClipboardFormatName(CF_PCX()), "PCX Image");
  // The clipboard lookup gives a class reference directly, where the extension lookup gives a
  // format that contains one.
  const auto clip = TPicture::FindClipboardFormat(CF_PCX());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Name, "TPCXImage");
}

}  // namespace
}  // namespace colvarin::test
