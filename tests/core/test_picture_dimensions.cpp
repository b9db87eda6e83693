// Sizes read from headers before any pixel: each picture class must report the size
// its loaded picture has, and a header announcing a huge picture is told, not paid for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/PictureRegistration.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/CheckedSize.h"
#include "platform/OleGraphic.h"
#include "platform/Picture.h"
#include "readers/GifGraphic.h"
#include "readers/PcxGraphic.h"
#include "readers/PngErrors.h"
#include "readers/PngObject.h"
#include "readers/PsdGraphic.h"
#include "readers/TargaGraphic.h"
#include "support/ByteWriter.h"
#include "support/TestSupport.h"

namespace colvarin::test {
namespace {

std::string Sample(const std::string& Extension) { return FixturePath("formats/sample." + Extension); }

TEST(PictureDimensions, EveryRegisteredClassReportsTheSizeItsLoadedPictureHas) {
  RegisterPictureClasses();
  for (const char* ext : {"bmp", "cut", "emf", "gif", "ico", "jpg", "pcd", "pcx", "pic", "png", "ppm", "psd", "rla",
                          "sgi", "tga", "tif", "wmf"}) {
    SCOPED_TRACE(ext);
    TPicture picture;
    picture.LoadFromFile(Sample(ext));
    const std::optional<TPictureDimensions> size = TPicture::ReadDimensionsFromFile(Sample(ext));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, (TPictureDimensions{picture.Width(), picture.Height()}));
    EXPECT_GT(size->Width, 0);
  }
}

// Classes that the registry hands other extensions to, or that read by content.
TEST(PictureDimensions, ClassesServingOtherNamesAgreeWithTheirLoadedPicture) {
  RegisterPictureClasses();
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TGraphic>()> Create;
    const char* Extension;
  };
  const Case cases[] = {
      {"pcc and scr", [] { return std::make_unique<TPCXGraphic>(); }, "pcx"},
      {"gif of the extra readers", [] { return std::make_unique<TGIFGraphic>(); }, "gif"},
      {"system loader, bitmap", [] { return std::make_unique<TOleGraphic>(); }, "bmp"},
      {"system loader, JPEG", [] { return std::make_unique<TOleGraphic>(); }, "jpg"},
      {"system loader, GIF", [] { return std::make_unique<TOleGraphic>(); }, "gif"},
      {"system loader, icon", [] { return std::make_unique<TOleGraphic>(); }, "ico"},
      {"system loader, metafile", [] { return std::make_unique<TOleGraphic>(); }, "wmf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TGraphic> loaded = c.Create();
    loaded->LoadFromFile(Sample(c.Extension));
    TFileStream stream(Sample(c.Extension), fmOpenRead);
    EXPECT_EQ(c.Create()->ReadDimensions(stream), (TPictureDimensions{loaded->Width(), loaded->Height()}));
  }
}

Bytes BmpHeader(int32_t Width, int32_t Height, uint32_t Compression) {
  Bytes b = {'B', 'M'};
  PutLE32(b, 14 + 40 + 1024 + 2);  // file size
  PutLE32(b, 0);
  PutLE32(b, 14 + 40 + 1024);  // pixel offset
  PutLE32(b, 40);              // information header
  PutLE32(b, static_cast<uint32_t>(Width));
  PutLE32(b, static_cast<uint32_t>(Height));
  PutLE16(b, 1);  // planes
  PutLE16(b, 8);  // bits per pixel
  PutLE32(b, Compression);
  b.resize(14 + 40, 0);
  b.resize(b.size() + 1024, 0);  // colour table
  Append(b, {0, 1});             // end of picture
  return b;
}

Bytes PngHeader(uint32_t Width, uint32_t Height) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  PutBE32(b, 13);
  Append(b, {'I', 'H', 'D', 'R'});
  PutBE32(b, Width);
  PutBE32(b, Height);
  Append(b, {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter choice, not interlaced
  PutBE32(b, 0);               // CRC: not looked at for the size
  return b;
}

Bytes GifScreen(uint16_t Width, uint16_t Height) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  PutLE16(b, Width);
  PutLE16(b, Height);
  Append(b, {0x00, 0, 0, 0x3B});  // no colour table, background, aspect; trailer
  return b;
}

Bytes PsdHeader(uint32_t Width, uint32_t Height) {
  Bytes b = {'8', 'B', 'P', 'S'};
  PutBE16(b, 1);  // version
  b.resize(b.size() + 6, 0);
  PutBE16(b, 3);  // channels
  PutBE32(b, Height);
  PutBE32(b, Width);
  PutBE16(b, 8);  // depth
  PutBE16(b, 3);  // RGB
  return b;
}

Bytes TargaHeader(uint16_t Width, uint16_t Height) {
  Bytes b = {0, 0, 2};      // no ID, no colour map, true colour
  b.resize(12, 0);          // colour map and origin
  PutLE16(b, Width);
  PutLE16(b, Height);
  Append(b, {24, 0});       // depth, descriptor
  return b;
}

Bytes PcxHeader(uint16_t XMax, uint16_t YMax) {
  Bytes b = {10, 5, 1, 8};  // maker, version, run-length, 8 bits
  PutLE16(b, 0);
  PutLE16(b, 0);
  PutLE16(b, XMax);
  PutLE16(b, YMax);
  b.resize(65, 0);
  b.push_back(3);  // planes
  PutLE16(b, XMax + 1u);  // bytes per line
  b.resize(128, 0);
  return b;
}

TEST(PictureDimensions, AHugeDeclaredSizeIsReportedFromAFewBytes) {
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TGraphic>()> Create;
    Bytes File;
    TPictureDimensions Size;
  };
  const Case cases[] = {
      {"run-length BMP", [] { return std::make_unique<TBitmap>(); }, BmpHeader(100000, 100000, 1), {100000, 100000}},
      {"top-down BMP", [] { return std::make_unique<TBitmap>(); }, BmpHeader(70000, -70000, 0), {70000, 70000}},
      {"PNG", [] { return std::make_unique<TPNGObject>(); }, PngHeader(65535, 65535), {65535, 65535}},
      {"GIF screen", [] { return std::make_unique<TGIFImage>(); }, GifScreen(65535, 65535), {65535, 65535}},
      {"PSD", [] { return std::make_unique<TPSDGraphic>(); }, PsdHeader(300000, 300000), {300000, 300000}},
      {"Targa", [] { return std::make_unique<TTargaGraphic>(); }, TargaHeader(65535, 65535), {65535, 65535}},
      {"PCX", [] { return std::make_unique<TPCXGraphic>(); }, PcxHeader(65534, 65534), {65535, 65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSpanStream stream(c.File);
    EXPECT_EQ(c.Create()->ReadDimensions(stream), c.Size);
    // No bitmap of that size could have been made on the way.
    EXPECT_FALSE(BitmapFits(c.Size.Width, c.Size.Height, 24));
  }
}

TEST(PictureDimensions, ADamagedHeaderRaisesTheReadersError) {
  Bytes notBmp = BmpHeader(10, 10, 0);
  notBmp[0] = 'X';
  Bytes zeroPng = PngHeader(0, 10);
  // Past the PNG reader's own limit: refused as its header chunk is.
  Bytes widePng = PngHeader(70000, 10);
  Bytes shortGif = {'G', 'I', 'F', '8', '9'};
  TSpanStream bmp(notBmp), png(zeroPng), wide(widePng), gif(shortGif);
  EXPECT_THROW(TBitmap().ReadDimensions(bmp), EInvalidGraphic);
  EXPECT_THROW(TPNGObject().ReadDimensions(png), EPngInvalidIHDR);
  EXPECT_THROW(TPNGObject().ReadDimensions(wide), EPNGSizeExceeds);
  EXPECT_THROW(TGIFImage().ReadDimensions(gif), Exception);
  // An unknown extension is refused as LoadFromFile refuses it.
  EXPECT_THROW(TPicture::ReadDimensionsFromFile("picture.unknown"), EInvalidGraphic);
}

}  // namespace
}  // namespace colvarin::test
