/*
 * Exercises the registry that maps file extensions and clipboard formats to picture classes, and
 * the way TPicture loads files through it. Tests that need a recognisable reader register
 * RecordingClass<N>() under an extension; the resulting class name ends in N and so tells which
 * registration served the load. Registration order is significant, because a later entry for an
 * extension beats an earlier one. The first test expects exactly the platform's seven entries, so
 * entries added by the other tests must not be visible to it.
 */
#include <gtest/gtest.h>

#include "ImageOracle.h"
#include "RegistryFixture.h"
#include "platform/Bitmap.h"
#include "platform/JPEGImage.h"
#include "support/TestSupport.h"

using namespace colvarin;
using namespace colvarin::test;

using Registry = PlatformRegistry;

TEST_F(Registry, PlatformClassesServeTheirExtensions) {
  const std::pair<const char*, const char*> table[] = {
      {"wmf", "TMetafile"}, {"emf", "TMetafile"},   {"ico", "TIcon"},      {"bmp", "TBitmap"},
      {"jpeg", "TJPEGImage"}, {"jpg", "TJPEGImage"}, {"", "TOleGraphic"}, {"JPG", "TJPEGImage"},
  };
  // "JPG" finds the entry registered as "jpg", and the empty extension is a real entry that finds
  // TOleGraphic, not a failed lookup.
  for (const auto& [ext, name] : table) {
    const std::optional<TFileFormat> format = TPicture::FindFileFormat(ext);
    ASSERT_TRUE(format) << ext;
    EXPECT_EQ(format->GraphicClass.Name, name) << ext;
    // Compares a created object with the registered name, so a factory paired with the wrong name
    // is caught.
    EXPECT_EQ(format->GraphicClass.Create()->ClassName(), name) << ext;
    EXPECT_FALSE(format->Description.empty()) << ext;
  }
  EXPECT_FALSE(TPicture::FindFileFormat("psp"));
  EXPECT_FALSE(TPicture::FindFileFormat("gif"));
  const std::optional<TGraphicClass> clipboard = TPicture::FindClipboardFormat(CF_BITMAP);
  ASSERT_TRUE(clipboard);
  EXPECT_EQ(clipboard->Name, "TBitmap");
  // The registration order of the platform's own step.
  std::vector<std::string> order;
  for (const TFileFormat& f : TPicture::FileFormats()) order.push_back(f.Extension);
  EXPECT_EQ(order, (std::vector<std::string>{"wmf", "emf", "ico", "bmp", "jpeg", "jpg", ""}));
}

TEST_F(Registry, TheLastClassRegisteredWinsWhateverTheCase) {
  TempDir dir;
  // The file's spelling matches neither registration, so both the lookup and the load have to
  // ignore case.
  WriteBytes(dir.File("a.XyZ"), {'o', 'k'});
  TPicture::RegisterFileFormat("xyz", "first", RecordingClass<1>());
  TPicture::RegisterFileFormat("XYZ", "second", RecordingClass<2>());
  EXPECT_EQ(TPicture::FindFileFormat("xYz")->GraphicClass.Name, "TRecordingGraphic2");
  TPicture picture;
  picture.LoadFromFile(dir.File("a.XyZ"));
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Graphic()->ClassName(), "TRecordingGraphic2");

  // A later platform registration of bmp beats an earlier one of another class.
  TPicture::RegisterFileFormat("bmp", "fake", RecordingClass<3>());
  EXPECT_EQ(TPicture::FindFileFormat("BMP")->GraphicClass.Name, "TRecordingGraphic3");
  // Registering the platform's classes again adds a newer bmp entry, which takes the extension
  // back from the recording class.
  RegisterPlatformGraphics();
  EXPECT_EQ(TPicture::FindFileFormat("BMP")->GraphicClass.Name, "TBitmap");
}

TEST_F(Registry, UnknownExtensionFailsBeforeTheFileIsOpened) {
  TempDir dir;
  WriteBytes(dir.File("keep.xyz"), {'o', 'k'});
  TPicture::RegisterFileFormat("xyz", "", RecordingClass<1>());
  TPicture picture;
  picture.LoadFromFile(dir.File("keep.xyz"));
  // The folder does not exist, so opening the file first would raise EFOpenError, as the bmp case
  // below does. The extension in the message is in lower case for both spellings.
  for (const char* name : {"/no/such/folder/picture.psp", "/no/such/folder/PICTURE.PSP"}) {
    try {
      picture.LoadFromFile(name);
      ADD_FAILURE() << name << " loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Extension de fichier image inconnue (.psp)");
    }
    // The picture loaded before the loop is still in place after each refusal.
    EXPECT_EQ(picture.Graphic()->ClassName(), "TRecordingGraphic1");
  }
  // A known extension on a missing file reaches the file system instead.
  EXPECT_THROW(picture.LoadFromFile("/no/such/folder/picture.bmp"), EFOpenError);
}

TEST_F(Registry, AFailingReaderLeavesThePreviousPicture) {
  TempDir dir;
  WriteBytes(dir.File("good.xyz"), {'o', 'k'});
  WriteBytes(dir.File("bad.xyz"), {'b', 'a', 'd'});
  TPicture::RegisterFileFormat("xyz", "", RecordingClass<1>());
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  picture.LoadFromFile(dir.File("good.xyz"));
  EXPECT_EQ(changes, 1);
  EXPECT_THROW(picture.LoadFromFile(dir.File("bad.xyz")), EInvalidGraphic);
  // OnChange fires for the successful load only; the failed one must not announce a change.
  EXPECT_EQ(changes, 1);
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_FALSE(picture.Graphic()->Empty());
}

TEST_F(Registry, UpperCaseJpegNamesLoadThroughTheJpegClass) {
  COLVARIN_NEED_ORACLES("cjpeg");
  TempDir dir;
  WritePpm(dir.File("p.ppm"), 9, 5, PhotoLikeRgb(9, 5));
  for (const char* name : {"PHOTO.JPG", "photo.jpg", "Photo.Jpeg"}) {
    // The test:: qualifier is needed: testing::Test has a member named Run, which an unqualified
    // call inside a TEST_F body would find first.
    ASSERT_EQ(test::Run("cjpeg -outfile " + dir.File(name) + " " + dir.File("p.ppm")), 0);
    TPicture picture;
    picture.LoadFromFile(dir.File(name));
    ASSERT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr) << name;
    // The source image is 9 x 5, so the width shows that the file's own header was read.
    EXPECT_EQ(picture.Width(), 9);
  }
}
