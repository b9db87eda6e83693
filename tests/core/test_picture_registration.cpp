// The start-up registration: which class serves each extension once every step has run.
#include <gtest/gtest.h>

#include <string>

#include "core/PictureRegistration.h"
#include "platform/Clipboard.h"
#include "platform/Exceptions.h"
#include "platform/Picture.h"
#include "support/TestSupport.h"

namespace colvarin::test {
namespace {

// Runs the real registration and then queries TPicture the way a caller would, by extension, by
// clipboard format and by loading a file. The first test walks a table of extensions, where a null
// class means the lookup must find nothing. The second follows one such extension through
// LoadFromFile to the error it raises. Both tests register for themselves, so either can run
// alone, and the expected results must also hold after a repeated registration.
struct Served {
  const char* Extension;
  const char* Class;  // nullptr: refused
};

TEST(PictureRegistration, EachExtensionIsServedByTheLastClassRegisteredForIt) {
  RegisterPictureClasses();
  const Served table[] = {
      {"bmp", "TBitmap"},         {"dib", "TBitmap"},
      {"rle", "TBitmap"},         {"emf", "TMetafile"},
      {"wmf", "TMetafile"},       {"ico", "TIcon"},
      {"jpg", "TJPEGImage"},      {"jpeg", "TJPEGImage"},
      {"png", "TPNGObject"},
      // Registered by the extra readers too, but the GIF and PCX picture classes come later.
      {"gif", "TGIFImage"},       {"pcx", "TPCXImage"},
      {"pcc", "TPCXGraphic"},      {"scr", "TPCXGraphic"},
      {"tga", "TTargaGraphic"},   {"icb", "TTargaGraphic"},
      {"vda", "TTargaGraphic"},   {"vst", "TTargaGraphic"},
      {"win", "TTargaGraphic"},   {"tif", "TTIFFGraphic"},
      {"tiff", "TTIFFGraphic"},    {"psd", "TPSDGraphic"},
      {"pdd", "TPSDGraphic"},      {"pcd", "TPCDGraphic"},
      {"ppm", "TPPMGraphic"},      {"pgm", "TPPMGraphic"},
      {"pbm", "TPPMGraphic"},      {"sgi", "TSGIGraphic"},
      {"rgb", "TSGIGraphic"},      {"rgba", "TSGIGraphic"},
      {"bw", "TSGIGraphic"},       {"cut", "TCUTGraphic"},
      {"rla", "TRLAGraphic"},      {"rpf", "TRLAGraphic"},
      {"pic", "TAutodeskGraphic"}, {"cel", "TAutodeskGraphic"},
      {"", "TOleGraphic"},        {"psp", nullptr},
      {"xyz", nullptr},
  };
  for (const Served& s : table) {
    SCOPED_TRACE(s.Extension);
    const auto format = TPicture::FindFileFormat(s.Extension);
    if (s.Class == nullptr) {
      // The message is built only when the check fails, that is when a class was found, and then
      // names it.
      EXPECT_FALSE(format) << (format ? format->GraphicClass.Name : "");
      continue;
    }
    // Stops the whole test on a miss, since the next line dereferences the result; later rows then
    // go unchecked.
    ASSERT_TRUE(format);
    EXPECT_EQ(format->GraphicClass.Name, s.Class);
  }
  for (const auto& [name, graphic] : {std::pair{"GIF Image", "TGIFImage"}, std::pair{"PCX Image", "TPCXImage"}}) {
    // Relies on registering a known name again giving back the same format number.
    const auto served = TPicture::FindClipboardFormat(RegisterClipboardFormat(name));
    ASSERT_TRUE(served) << name;
    EXPECT_EQ(served->Name, graphic);
  }
}

TEST(PictureRegistration, AnExtensionWithoutAClassIsRefusedWithTheLoadersError) {
  RegisterPictureClasses();
  TempDir dir;
  WriteBytes(dir.File("picture.psp"), {1, 2, 3});
  TPicture picture;
  try {
    picture.LoadFromFile(dir.File("picture.psp"));
    FAIL() << "loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Extension de fichier image inconnue (.psp)");
  }
  // The picture is declared outside the try block so that its state can be checked after the
  // throw.
  EXPECT_TRUE(picture.Empty());
}

}  // namespace
}  // namespace colvarin::test
