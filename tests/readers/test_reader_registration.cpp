// The reader classes register under their extensions, in the order that decides
// which class serves an extension, and the PCX clipboard format.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Picture.h"
#include "platform/PlatformRegistration.h"
#include "readers/PcxImage.h"
#include "readers/ReaderRegistration.h"

namespace colvarin::test {
namespace {

// Checks the picture registry by reducing each registration to three strings and comparing whole
// lists, so a wrong order, description or class shows up in one comparison. A hand-kept full table
// is the reference. The program's own table is brought to the same form and must equal the
// reference cut down to the classes the program has. Registrations sit in state shared through
// TPicture and outlast a single test, so the fixture empties them around each test, and each test
// registers what it needs before looking anything up.
struct Line {
  std::string Extension, Description, Class;
  bool operator==(const Line&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison of lines fails, so it has
// to stay in the namespace of Line; without it a failure prints raw bytes.
std::ostream& operator<<(std::ostream& Out, const Line& L) {
  return Out << L.Extension << " / " << L.Description << " / " << L.Class;
}

// Every line of the extra readers, in registration order. A class enters the
// program's table with all its lines at once, when it is written.
const std::vector<Line>& FullExtraTable() {
  // Rows are compared position by position and are not alphabetical (pic stands between pbm and
  // pcx), so sorting them would break the comparison.
  static const std::vector<Line> table = {
      {"win", "Truevision images", "TTargaGraphic"},
      {"vst", "Truevision images", "TTargaGraphic"},
      {"vda", "Truevision images", "TTargaGraphic"},
      {"tiff", "TIFF images", "TTIFFGraphic"},
      {"tif", "TIFF images", "TTIFFGraphic"},
      {"tga", "Truevision images", "TTargaGraphic"},
      {"sgi", "SGI true color images", "TSGIGraphic"},
      {"scr", "Word 5.x screen capture images", "TPCXGraphic"},
      {"rpf", "SGI Wavefront images", "TRLAGraphic"},
      {"rle", "Windows bitmap", "TBitmap"},
      {"rla", "SGI Wavefront images", "TRLAGraphic"},
      {"rgba", "SGI true color images", "TSGIGraphic"},
      {"rgb", "SGI true color images", "TSGIGraphic"},
      {"psd", "Photoshop images", "TPSDGraphic"},
      {"ppm", "Portable pixel map images", "TPPMGraphic"},
      {"pgm", "Portable grayscale images", "TPPMGraphic"},
      {"pbm", "Portable b&w images", "TPPMGraphic"},
      {"pic", "Autodesk images", "TAutodeskGraphic"},
      {"pcx", "ZSoft PCX images", "TPCXGraphic"},
      {"pdd", "Photoshop images", "TPSDGraphic"},
      {"pcd", "Kodak Photo-CD images", "TPCDGraphic"},
      {"pcc", "ZSoft PCC images", "TPCXGraphic"},
      {"icb", "Truevision images", "TTargaGraphic"},
      {"gif", "CompuServe images", "TGIFGraphic"},
      {"dib", "Windows bitmap", "TBitmap"},
      {"cut", "Dr. Halo images", "TCUTGraphic"},
      {"cel", "Autodesk images", "TAutodeskGraphic"},
      {"bw", "SGI black/white images", "TSGIGraphic"},
  };
  return table;
}

std::vector<Line> ProgramTable() {
  std::vector<Line> lines;
  for (const TReaderFormat& f : ExtraReaderFormats()) lines.push_back({f.Extension, f.Description, f.GraphicClass.Name});
  return lines;
}

// The set folds repeated classes: the five TTargaGraphic rows give one name.
std::set<std::string> ClassesOf(const std::vector<Line>& Lines) {
  std::set<std::string> names;
  for (const Line& l : Lines) names.insert(l.Class);
  return names;
}

class ReaderRegistration : public testing::Test {
protected:
  // Clearing before as well as after keeps a test independent of whatever was registered earlier
  // in the same process.
  void SetUp() override { TPicture::ClearRegistrations(); }
  void TearDown() override { TPicture::ClearRegistrations(); }
};

TEST_F(ReaderRegistration, ExtraTableKeepsTheOrderAndEveryLineOfAClassThatIsThere) {
  const std::vector<Line> program = ProgramTable();
  const std::set<std::string> present = ClassesOf(program);
  // The program's table is the full table without the lines of classes not written yet.
  std::vector<Line> expected;
  // The filter goes by class, not by row: if the program lists tga but lacks icb, TTargaGraphic is
  // present, both rows are expected and the comparison fails. A program row that the full table
  // lacks fails too.
  for (const Line& l : FullExtraTable())
    if (present.contains(l.Class)) expected.push_back(l);
  EXPECT_EQ(program, expected);
  // An empty program table would give an empty expected list and pass the comparison above, so two
  // classes are required by name.
  EXPECT_TRUE(present.contains("TTargaGraphic"));
  EXPECT_TRUE(present.contains("TBitmap"));

  // Each line makes an instance of the class it names.
  for (const TReaderFormat& f : ExtraReaderFormats())
    EXPECT_EQ(f.GraphicClass.Create()->ClassName(), f.GraphicClass.Name) << f.Extension;

  // The registry is still empty here, so the registered list can be compared whole.
  RegisterExtraReaders();
  std::vector<Line> registered;
  for (const TFileFormat& f : TPicture::FileFormats()) registered.push_back({f.Extension, f.Description, f.GraphicClass.Name});
  EXPECT_EQ(registered, program) << "registered in the table's order";
}

TEST_F(ReaderRegistration, ExtensionsOfClassesNotWrittenYetAreUnknown) {
  RegisterExtraReaders();
  const std::set<std::string> present = ClassesOf(ProgramTable());
  for (const Line& l : FullExtraTable()) {
    // Once the program has every class of the full table, each row is skipped and this test passes
    // without checking anything.
    if (present.contains(l.Class)) continue;
    EXPECT_FALSE(TPicture::FindFileFormat(l.Extension)) << l << ": no stand-in class";
  }
}

TEST_F(ReaderRegistration, UnregisteringTheFamilyLeavesThePlatformsBitmap) {
  RegisterPlatformGraphics();
  RegisterExtraReaders();
  // The pcx extension also appears in the extra table under TPCXGraphic, so the lookup below shows
  // whether unregistering spares the other class.
  RegisterPCXImage();
  UnregisterExtraReaders();
  for (const Line& l : FullExtraTable()) {
    const auto format = TPicture::FindFileFormat(l.Extension);
    if (l.Class == "TBitmap") {
      // The assertion leaves the test at once, so an empty result is not dereferenced on the next
      // line.
      ASSERT_TRUE(format) << l;
      EXPECT_EQ(format->GraphicClass.Name, "TBitmap");
    } else if (l.Extension == "pcx") {
      ASSERT_TRUE(format);
      EXPECT_EQ(format->GraphicClass.Name, "TPCXImage") << "the PCX picture class is not of the family";
    } else {
      EXPECT_FALSE(format) << l;
    }
  }
  // The full table has no bmp row, so the loop above does not cover it.
  ASSERT_TRUE(TPicture::FindFileFormat("bmp"));
  EXPECT_EQ(TPicture::FindFileFormat("bmp")->GraphicClass.Name, "TBitmap");
}

TEST_F(ReaderRegistration, PngAndPcxClassesAndThePcxClipboardFormat) {
  RegisterPNGObject();
  RegisterPCXImage();
  // The upper-case PNG row checks that lookup ignores the case of the extension.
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
  // This lookup yields the class itself, so Name is compared directly, without the GraphicClass
  // step used for extensions.
  const auto clip = TPicture::FindClipboardFormat(CF_PCX());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Name, "TPCXImage");
}

}  // namespace
}  // namespace colvarin::test
