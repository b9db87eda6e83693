// Files of a few bytes that announce pictures of gigabytes: each is refused before its
// pixels are allocated. The same files are seeds of the fuzz entries (fuzz/corpus).
#include <gtest/gtest.h>

#include <string>

#include "batch/PictureConversion.h"
#include "core/PictureRegistration.h"
#include "platform/Exceptions.h"
#include "platform/Picture.h"
#include "support/ByteWriter.h"
#include "support/TestSupport.h"

namespace colvarin::test {
namespace {

// A run-length BMP of 16 colours that ends at once: its codes can skip to any size.
Bytes RunLengthBmp(int32_t Width, int32_t Height, bool Rle4, size_t FileSize) {
  Bytes b = {'B', 'M'};
  PutLE32(b, static_cast<uint32_t>(FileSize));
  PutLE32(b, 0);
  PutLE32(b, 14 + 40 + 64);  // pixels after the colour table
  PutLE32(b, 40);
  PutLE32(b, static_cast<uint32_t>(Width));
  PutLE32(b, static_cast<uint32_t>(Height));
  PutLE16(b, 1);
  PutLE16(b, Rle4 ? 4 : 8);
  PutLE32(b, Rle4 ? 2 : 1);  // BI_RLE4, BI_RLE8
  PutLE32(b, 0);             // image size
  PutLE32(b, 0);
  PutLE32(b, 0);
  PutLE32(b, 16);  // colours used
  PutLE32(b, 0);
  b.resize(b.size() + 64, 0x80);  // colour table
  while (b.size() + 2 < FileSize) Append(b, {0, 0});  // end of line, again and again
  Append(b, {0, 1});                                   // end of picture
  return b;
}

// An arithmetic-coded JPEG: frame header, one scan, a few bytes of data.
Bytes ArithmeticJpeg(uint16_t Width, uint16_t Height) {
  Bytes b = {0xFF, 0xD8};
  Append(b, {0xFF, 0xDB, 0x00, 0x43, 0x00});  // quantisation table 0, all ones
  b.resize(b.size() + 64, 1);
  Append(b, {0xFF, 0xC9, 0x00, 0x0B, 8});  // SOF9: extended sequential, arithmetic; 8 bits
  PutBE16(b, Height);
  PutBE16(b, Width);
  Append(b, {1, 1, 0x11, 0});                                    // one component, 1 x 1, table 0
  Append(b, {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 63, 0});     // SOS
  b.resize(b.size() + 16, 0);
  Append(b, {0xFF, 0xD9});
  return b;
}

// A screen descriptor and the trailer: no image at all.
Bytes ScreenOnlyGif(uint16_t Width, uint16_t Height) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  PutLE16(b, Width);
  PutLE16(b, Height);
  Append(b, {0x00, 0, 0, 0x3B});
  return b;
}

struct HostileFile {
  const char* Name;
  const char* Extension;
  Bytes File;
  const char* Message;
};

std::vector<HostileFile> HostileFiles() {
  return {
      {"rle8_18000x18000", "bmp", RunLengthBmp(18000, 18000, false, 64 + 64), "Image trop grande (18000 x 18000)"},
      {"rle4_12x10747911", "bmp", RunLengthBmp(12, 10747911, true, 507), "Image trop grande (12 x 10747911)"},
      {"arithmetic_18000x18000", "jpg", ArithmeticJpeg(18000, 18000), "Image trop grande (18000 x 18000)"},
      {"screen_only_18846x16708", "gif", ScreenOnlyGif(18846, 16708), "Image trop grande (18846 x 16708)"},
  };
}

TEST(HostileFiles, AFewBytesAnnouncingGigabytesAreRefusedBeforeTheirPixels) {
  RegisterPictureClasses();
  TempDir dir;
  for (const HostileFile& f : HostileFiles()) {
    SCOPED_TRACE(f.Name);
    const std::string file = dir.File(std::string(f.Name) + "." + f.Extension);
    WriteBytes(file, f.File);
    TPicture picture;
    try {
      picture.LoadFromFile(file);
      ADD_FAILURE() << "loaded as " << picture.Width() << " x " << picture.Height();
    } catch (const EOutOfMemory& e) {
      EXPECT_STREQ(e.what(), f.Message);
    }
    // Their headers still tell the size, for a refusal that names it.
    EXPECT_TRUE(TPicture::ReadDimensionsFromFile(file).has_value());
  }
}

TEST(HostileFiles, ARunLengthPictureWithinTheCapStillLoads) {
  RegisterPictureClasses();
  TempDir dir;
  const std::string file = dir.File("wide.bmp");
  WriteBytes(file, RunLengthBmp(4000, 4000, false, 200));
  TPicture picture;
  picture.LoadFromFile(file);
  EXPECT_EQ(picture.Width(), 4000);
  EXPECT_EQ(picture.Height(), 4000);
}

TEST(HostileFiles, AGifWithoutAnyImageIsNotConverted) {
  RegisterPictureClasses();
  TempDir dir;
  const std::string file = dir.File("screen.gif");
  WriteBytes(file, ScreenOnlyGif(300, 200));
  EXPECT_THROW(ConvertPictureFile(file, TFileConversion{}), EInvalidGraphic);
}

}  // namespace
}  // namespace colvarin::test
