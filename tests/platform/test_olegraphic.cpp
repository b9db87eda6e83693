/*
 * Checks that a picture's kind is recognised from its first bytes and that TOleGraphic then hands
 * the content to the matching graphic class. The helpers build the smallest icon and metafiles the
 * tests need. The loading tests write such content to files without an extension, so only the
 * bytes can decide. They then look at the inner graphic's class and size, or at the error and the
 * empty state left behind.
 */
#include <gtest/gtest.h>

#include "ImageOracle.h"
#include "RegistryFixture.h"
#include "platform/Bitmap.h"
#include "platform/Metafile.h"
#include "platform/OleGraphic.h"
#include "support/TestSupport.h"

using namespace colvarin;
using namespace colvarin::test;

namespace {

// Writes each value as four bytes, lowest first, so 0x464D4520 becomes the characters " EMF".
std::vector<uint8_t> Le(std::initializer_list<uint32_t> dwords) {
  std::vector<uint8_t> v;
  for (uint32_t d : dwords)
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(d >> (8 * i)));
  return v;
}

// 1 x 1 icon, 1 bit: directory, one entry, information header, two colours, one colour row, one mask row.
std::vector<uint8_t> TinyIcon() {
  std::vector<uint8_t> v = {0, 0, 1, 0, 1, 0, 1, 1, 2, 0, 1, 0, 1, 0};
  // The image takes 56 bytes and starts at offset 22, after the 14 bytes above and the two values
  // that state this size and offset. The header gives a height of 2 because an icon counts its
  // colour rows and mask rows together.
  const std::vector<uint8_t> rest = Le({40 + 8 + 8, 22, 40, 1, 2, 0x10001, 0, 0, 0, 0, 0, 0, 0, 0x00FF0000, 0x80000000, 0});
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

// A metafile of a standard header, a window extent of 4 x 3 and the end record.
std::vector<uint8_t> TinyWmf() {
  return {1, 0, 9, 0, 0, 3, 17, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0,  // header: 17 words
          5, 0, 0, 0, 0x0C, 0x02, 3, 0, 4, 0,                     // SetWindowExt(4, 3)
          3, 0, 0, 0, 0, 0};                                       // end
}

std::vector<uint8_t> TinyEmf() {
  // The frame of 264 hundredths of a millimetre is about 9.98 pixels at 96 per inch, which rounds
  // to the width of 10 expected below.
  std::vector<uint8_t> v = Le({1, 88, 0, 0, 9, 9, 0, 0, 264, 264, 0x464D4520, 0x10000, 108, 2, 1, 0, 0, 0,
                               1920, 1080, 508, 286, 14, 20, 0, 16, 20});
  return v;
}

}  // namespace

TEST(OleGraphic, SniffsTheFirstBytes) {
  // 44 bytes is the shortest head that holds the whole signature, at bytes 40 to 43. Record type 1
  // alone is not enough, as a case below shows.
  std::vector<uint8_t> emf(44, 0);
  emf[0] = 1;
  emf[40] = ' ', emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
  const struct {
    std::vector<uint8_t> Head;
    TPictureKind Kind;
  } cases[] = {
      {{'B', 'M', 0x36, 0}, pkBitmap},
      {{0xFF, 0xD8, 0xFF, 0xE0}, pkJPEG},
      {{'G', 'I', 'F', '8', '9', 'a'}, pkGIF},
      {{0, 0, 1, 0, 1, 0}, pkIcon},
      {{0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, pkMetafile},
      {{1, 0, 9, 0, 0, 3}, pkMetafile},
      {{2, 0, 9, 0, 0, 1}, pkMetafile},
      {emf, pkMetafile},
      {{0, 0, 2, 0, 1, 0}, pkUnknown},     // a cursor
      {{1, 0, 9, 0, 0, 2}, pkUnknown},     // no such WMF version
      {{1, 0, 0, 0, 88, 0}, pkUnknown},    // an EMF record type without the signature
      {{0x89, 'P', 'N', 'G'}, pkUnknown},  // the system loader reads no PNG
      {{'B'}, pkUnknown},
      {{}, pkUnknown},
  };
  // An empty head is printed as -1, since it has no first byte to read.
  for (const auto& c : cases) EXPECT_EQ(SniffPicture(c.Head), c.Kind) << int{c.Head.empty() ? -1 : c.Head[0]};
}

class OleGraphicLoad : public PlatformRegistry {};

TEST_F(OleGraphicLoad, HandsTheContentToTheClassThatReadsIt) {
  TempDir dir;
  TBitmap bitmap(3, 2, pf24bit);
  bitmap.SetPixel(1, 1, clRed);
  TMemoryStream bmp;
  bitmap.SaveToStream(bmp);
  // The last test loads the same GIF bytes with no class registered and expects a failure, so this
  // registration must not outlive the test.
  TPicture::RegisterFileFormat("gif", "", RecordingClass<7>());
  const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};

  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Class;
    int Width;
  } cases[] = {
      {"bitmap", bmp.Data(), "TBitmap", 3},
      {"icon", TinyIcon(), "TIcon", 1},
      {"windows metafile", TinyWmf(), "TMetafile", 4},
      {"enhanced metafile", TinyEmf(), "TMetafile", 10},
      {"gif through the registry", gif, "TRecordingGraphic7", 7},
  };
  for (const auto& c : cases) {
    WriteBytes(dir.File("picture"), c.Bytes);
    TPicture picture;
    picture.LoadFromFile(dir.File("picture"));
    auto* ole = dynamic_cast<TOleGraphic*>(picture.Graphic());
    ASSERT_NE(ole, nullptr) << c.Name;
    ASSERT_NE(ole->Graphic(), nullptr) << c.Name;
    EXPECT_EQ(ole->Graphic()->ClassName(), c.Class) << c.Name;
    EXPECT_EQ(picture.Width(), c.Width) << c.Name;
    TMemoryStream saved;
    ole->SaveToStream(saved);
    // Icons and metafiles are rewritten; the other two keep their bytes.
    if (c.Width == 3 || c.Width == 7) {
      EXPECT_EQ(saved.Data(), c.Bytes) << c.Name;
    }
  }

  TBitmap copy;
  WriteBytes(dir.File("picture"), bmp.Data());
  TOleGraphic ole;
  ole.LoadFromFile(dir.File("picture"));
  // Assigning from the wrapper has to pass on the picture it holds: (1, 1) is the pixel painted
  // red above.
  copy.Assign(&ole);
  EXPECT_EQ(copy.Pixel(1, 1), clRed);
}

TEST_F(OleGraphicLoad, JpegContentGoesToTheJpegClass) {
  COLVARIN_NEED_ORACLES("cjpeg");
  TempDir dir;
  WritePpm(dir.File("p.ppm"), 9, 5, PhotoLikeRgb(9, 5));
  ASSERT_EQ(test::Run("cjpeg -outfile " + dir.File("photo") + " " + dir.File("p.ppm")), 0);
  TOleGraphic ole;
  ole.LoadFromFile(dir.File("photo"));
  EXPECT_EQ(ole.Graphic()->ClassName(), "TJPEGImage");
  EXPECT_EQ(ole.Width(), 9);
}

TEST_F(OleGraphicLoad, UnrecognisedOrUnservedContentIsAnInvalidPicture) {
  TempDir dir;
  const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
  // Three ways to end in the same error: unknown content, an empty file, and a recognised GIF that
  // no registered class can read.
  for (const auto& bytes : {std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, std::vector<uint8_t>{}, gif}) {
    WriteBytes(dir.File("picture"), bytes);
    TPicture picture;
    try {
      picture.LoadFromFile(dir.File("picture"));
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), SInvalidImage);
    }
    EXPECT_TRUE(picture.Empty());
  }
  // A recognised signature on damaged content gives that class's own error.
  WriteBytes(dir.File("picture"), {0, 0, 1, 0, 9, 0});
  // The bytes carry the icon signature and announce nine entries, but none follow. Recognition
  // therefore succeeds and the icon reader is the one to fail.
  TOleGraphic ole;
  try {
    ole.LoadFromFile(dir.File("picture"));
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), SInvalidIcon);
  }
  EXPECT_TRUE(ole.Empty());
}
