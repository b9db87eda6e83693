// The reader classes register under their extensions and the PCX clipboard format.
#include <gtest/gtest.h>

#include "platform/Picture.h"
#include "readers/PcxImage.h"
#include "readers/ReaderRegistration.h"

namespace colvarin::test {
namespace {

TEST(ReaderRegistration, ExtensionsAndClipboardFormat) {
  TPicture::ClearRegistrations();
  RegisterPNGObject();
  RegisterTargaGraphic();
  RegisterPCXImage();
  const struct {
    const char* Extension;
    const char* Class;
    const char* Description;
  } expected[] = {{"png", "TPNGObject", "Portable Network Graphics"}, {"PNG", "TPNGObject", "Portable Network Graphics"},
                  {"tga", "TTargaGraphic", "Truevision images"},     {"win", "TTargaGraphic", "Truevision images"},
                  {"vst", "TTargaGraphic", "Truevision images"},     {"vda", "TTargaGraphic", "Truevision images"},
                  {"icb", "TTargaGraphic", "Truevision images"},     {"pcx", "TPCXImage", "PCX V3.0+ image"}};
  for (const auto& e : expected) {
    const auto format = TPicture::FindFileFormat(e.Extension);
    ASSERT_TRUE(format) << e.Extension;
    EXPECT_EQ(format->GraphicClass.Name, e.Class);
    EXPECT_EQ(format->Description, e.Description);
    EXPECT_EQ(format->GraphicClass.Create()->ClassName(), e.Class);
  }
  EXPECT_EQ(GetClipboardFormatName(CF_PCX()), "PCX Image");
  const auto clip = TPicture::FindClipboardFormat(CF_PCX());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Name, "TPCXImage");
  TPicture::ClearRegistrations();
}

}  // namespace
}  // namespace colvarin::test
