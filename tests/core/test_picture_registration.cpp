// The start-up registration: which class serves each extension once every step has run.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/PictureRegistration.h"
#include "platform/Clipboard.h"
#include "platform/Exceptions.h"
#include "platform/Picture.h"
#include "readers/ReaderRegistration.h"
#include "support/TestSupport.h"

namespace colvarin::test {
namespace {

// Looks the class up by name among the formats the extra readers report at run time. The table
// below can thus list a class before it exists, and its extensions turn from refused to served
// once the name appears there.
bool ExtraClassWritten(const std::string& Name) {
  for (const TReaderFormat& f : ExtraReaderFormats())
    if (f.GraphicClass.Name == Name) return true;
  return false;
}

struct Served {
  const char* Extension;
  const char* Class;  // nullptr: refused
  bool ExtraReader;   // a class of the extra readers: refused until it is written
};

TEST(PictureRegistration, EachExtensionIsServedByTheLastClassRegisteredForIt) {
  // Both tests make this call, and they may run in one process or alone, so registering a second
  // time must leave the same classes in charge.
  RegisterPictureClasses();
  // Among the rows are two special cases: the empty extension, which has a class of its own, and
  // psp and xyz, which no class serves.
  const Served table[] = {
      {"bmp", "TBitmap", false},         {"dib", "TBitmap", false},
      {"rle", "TBitmap", false},         {"emf", "TMetafile", false},
      {"wmf", "TMetafile", false},       {"ico", "TIcon", false},
      {"jpg", "TJPEGImage", false},      {"jpeg", "TJPEGImage", false},
      {"png", "TPNGObject", false},
      // Registered by the extra readers too, but the GIF and PCX picture classes come later.
      {"gif", "TGIFImage", false},       {"pcx", "TPCXImage", false},
      {"pcc", "TPCXGraphic", true},      {"scr", "TPCXGraphic", true},
      {"tga", "TTargaGraphic", false},   {"icb", "TTargaGraphic", false},
      {"vda", "TTargaGraphic", false},   {"vst", "TTargaGraphic", false},
      {"win", "TTargaGraphic", false},   {"tif", "TTIFFGraphic", true},
      {"tiff", "TTIFFGraphic", true},    {"psd", "TPSDGraphic", true},
      {"pdd", "TPSDGraphic", true},      {"pcd", "TPCDGraphic", true},
      {"ppm", "TPPMGraphic", true},      {"pgm", "TPPMGraphic", true},
      {"pbm", "TPPMGraphic", true},      {"sgi", "TSGIGraphic", true},
      {"rgb", "TSGIGraphic", true},      {"rgba", "TSGIGraphic", true},
      {"bw", "TSGIGraphic", true},       {"cut", "TCUTGraphic", true},
      {"rla", "TRLAGraphic", true},      {"rpf", "TRLAGraphic", true},
      {"pic", "TAutodeskGraphic", true}, {"cel", "TAutodeskGraphic", true},
      {"", "TOleGraphic", false},        {"psp", nullptr, false},
      {"xyz", nullptr, false},
  };
  for (const Served& s : table) {
    SCOPED_TRACE(s.Extension);
    const auto format = TPicture::FindFileFormat(s.Extension);
    // A row with a null class, or with an extra reader not yet present, must find no format at
    // all. A fallback to some other class would fail here and be named in the message.
    if (s.Class == nullptr || (s.ExtraReader && !ExtraClassWritten(s.Class))) {
      EXPECT_FALSE(format) << (format ? format->GraphicClass.Name : "");
      continue;
    }
    ASSERT_TRUE(format);
    EXPECT_EQ(format->GraphicClass.Name, s.Class);
  }
  // Clipboard formats are found by the number registered for their name, so this checks the two
  // names as well as the classes behind them.
  for (const auto& [name, graphic] : {std::pair{"GIF Image", "TGIFImage"}, std::pair{"PCX Image", "TPCXImage"}}) {
    const auto served = TPicture::FindClipboardFormat(RegisterClipboardFormat(name));
    ASSERT_TRUE(served) << name;
    EXPECT_EQ(served->Name, graphic);
  }
}

TEST(PictureRegistration, AnExtensionWithoutAClassIsRefusedWithTheLoadersError) {
  RegisterPictureClasses();
  TempDir dir;
  // The file really exists, so the error cannot come from a missing file, and the expected text
  // names the extension.
  WriteBytes(dir.File("picture.psp"), {1, 2, 3});
  TPicture picture;
  try {
    picture.LoadFromFile(dir.File("picture.psp"));
    // FAIL ends the test when nothing is thrown. An exception of another type is not caught here
    // and fails the test as well.
    FAIL() << "loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Extension de fichier image inconnue (.psp)");
  }
  // The failed load must leave the picture without a graphic.
  EXPECT_TRUE(picture.Empty());
}

}  // namespace
}  // namespace colvarin::test
