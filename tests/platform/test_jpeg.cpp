/*
 * Checks TJPEGImage against the command-line JPEG tools. The fixture writes a 67 x 45 source
 * picture, cjpeg encodes it, and the class's pixels are compared with what djpeg, or ImageMagick
 * for CMYK, makes of the same file. Damaged or forged bytes go in through a memory stream, to
 * separate data that still yields a picture from data that raises EJPEG. The remaining tests cover
 * the state after a failed load, saving, assignment and stretched drawing.
 */
#include <gtest/gtest.h>

#include "ImageOracle.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/JPEGImage.h"
#include "support/TestSupport.h"

using namespace colvarin;
using namespace colvarin::test;

namespace {

class JPEGImageTest : public ::testing::Test {
protected:
  void SetUp() override {
    COLVARIN_NEED_ORACLES("cjpeg", "djpeg");
    // Odd sizes leave partial MCUs at the right and bottom edges.
    WritePpm(Dir.File("source.ppm"), 67, 45, PhotoLikeRgb(67, 45));
  }

  // Uses EXPECT because ASSERT needs a void function. The path therefore comes back even when
  // cjpeg failed, and the test goes on to report its own failures after this one.
  std::string Encode(const std::string& Name, const std::string& Options) {
    const std::string out = Dir.File(Name);
    EXPECT_EQ(test::Run("cjpeg " + Options + " -outfile " + out + " " + Dir.File("source.ppm")), 0) << Options;
    return out;
  }

  RgbImage Reference(const std::string& JpegFile) {
    const std::string out = JpegFile + ".pnm";
    // djpeg exits with 2 when it only warned about damaged data.
    const int status = test::Run("djpeg -pnm -outfile " + out + " " + JpegFile + " 2>/dev/null");
    EXPECT_TRUE(status == 0 || status == 2) << status;
    return ReadPnm(out);
  }

  // The stream is gone once this returns, while tests read the picture afterwards, so
  // LoadFromStream has to take over what it needs during the call.
  static void Load(TJPEGImage& Jpeg, const std::vector<uint8_t>& Bytes) {
    TSpanStream s(Bytes);
    Jpeg.LoadFromStream(s);
  }

  TempDir Dir;
};

struct Coding {
  const char* Name;
  const char* Options;
  bool Grayscale;
  bool Progressive;
};

}  // namespace

TEST_F(JPEGImageTest, DecodesLikeDjpeg) {
  const Coding codings[] = {
      {"baseline 4:2:0", "-quality 85", false, false},
      {"baseline 4:4:4", "-quality 90 -sample 1x1", false, false},
      {"baseline 4:2:2 optimised", "-quality 75 -sample 2x1 -optimize", false, false},
      {"restart markers", "-quality 80 -restart 1", false, false},
      {"progressive", "-quality 85 -progressive", false, true},
      {"greyscale", "-quality 85 -grayscale", true, false},
      {"greyscale progressive", "-grayscale -progressive", true, true},
      {"arithmetic", "-quality 85 -arithmetic", false, false},
  };
  // Every round overwrites c.jpg and c.jpg.pnm, so the reference has to be made in the same round
  // as the file it belongs to.
  for (const Coding& c : codings) {
    const std::string file = Encode("c.jpg", c.Options);
    TJPEGImage jpeg;
    jpeg.LoadFromFile(file);
    EXPECT_EQ(jpeg.Bitmap().PixelFormat(), pf24bit) << c.Name;
    EXPECT_EQ(jpeg.Grayscale(), c.Grayscale) << c.Name;
    EXPECT_EQ(jpeg.ProgressiveEncoding(), c.Progressive) << c.Name;
    EXPECT_EQ(jpeg.Width(), 67);
    EXPECT_EQ(jpeg.Height(), 45);
    ExpectSamePixels(jpeg.Bitmap(), Reference(file), 0, c.Name);
  }
}

TEST_F(JPEGImageTest, AdobeCmykIsConvertedToRgb) {
  COLVARIN_NEED_ORACLES("convert");
  const std::string file = Dir.File("cmyk.jpg");
  ASSERT_EQ(test::Run("convert " + Dir.File("source.ppm") + " -colorspace CMYK -quality 95 " + file), 0);
  const std::vector<uint8_t> bytes = ReadBytes(file);
  const std::string adobe = "Adobe";
  ASSERT_NE(std::search(bytes.begin(), bytes.end(), adobe.begin(), adobe.end()), bytes.end())
      << "ImageMagick wrote no Adobe marker; this test needs the inverted-CMYK case";
  ASSERT_EQ(test::Run("convert " + file + " -colorspace sRGB " + Dir.File("cmyk.ppm")), 0);
  TJPEGImage jpeg;
  jpeg.LoadFromFile(file);
  ExpectSamePixels(jpeg.Bitmap(), ReadPnm(Dir.File("cmyk.ppm")), 2, "CMYK");
}

TEST_F(JPEGImageTest, DamagedDataIsToleratedAsLibjpegDoes) {
  const std::vector<uint8_t> good = ReadBytes(Encode("good.jpg", "-quality 90"));
  // Multiplying before dividing matters in integer arithmetic: 5000 bytes give 3000, whereas 6 /
  // 10 taken first would give 0.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() * 6 / 10));
  std::vector<uint8_t> scrambled = good;
  // XOR with a non-zero value changes each of the 40 bytes, and 0xA5 even becomes 0xFF, the byte
  // that introduces a marker. The file must have at least 80 bytes for the range to stay inside
  // it.
  for (size_t i = good.size() / 2; i < good.size() / 2 + 40; ++i) scrambled[i] ^= 0x5A;
  for (const auto& [name, bytes] : {std::pair{"truncated", truncated}, std::pair{"scrambled", scrambled}}) {
    // The bytes also go to disk so that djpeg decodes exactly what Load is given.
    const std::string file = Dir.File(std::string(name) + ".jpg");
    WriteBytes(file, bytes);
    TJPEGImage jpeg;
    ASSERT_NO_THROW(Load(jpeg, bytes)) << name;
    ExpectSamePixels(jpeg.Bitmap(), Reference(file), 0, name);
  }
}

TEST_F(JPEGImageTest, HostileInputRaisesEJPEGWithLibjpegsMessage) {
  std::vector<uint8_t> good = ReadBytes(Encode("good.jpg", "-quality 90"));
  // A start-of-frame that declares 60000 x 60000 pixels, in a file of a few kilobytes.
  std::vector<uint8_t> huge = good;
  // After the marker FF C0 come two length bytes and one precision byte, which puts the height at
  // i + 5 and the width at i + 7, high byte first: 0xEA60 is 60000. If no such marker were found,
  // the copy would stay a good file and its case would fail with "no exception".
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 0xEA, huge[i + 6] = 0x60;  // height
      huge[i + 7] = 0xEA, huge[i + 8] = 0x60;  // width
      break;
    }
  // The start marker and the JFIF segment take 20 bytes, so 30 bytes end inside the segment that
  // follows.
  const std::vector<uint8_t> cutInHeader(good.begin(), good.begin() + 30);
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    // Searched for as a substring. An empty string is found in any message, so such a case only
    // requires that the message is not empty.
    const char* Message;
  } cases[] = {
      {"empty", {}, "Empty input file"},
      {"not a JPEG", {'B', 'M', 1, 2, 3, 4, 5, 6}, "Not a JPEG file: starts with 0x42 0x4d"},
      {"only the start marker", {0xFF, 0xD8}, "JPEG datastream contains no image"},
      {"cut in the header", cutInHeader, ""},
      {"huge declared size", huge, "JPEG data too short for a 60000 x 60000 picture"},
  };
  for (const auto& c : cases) {
    TJPEGImage jpeg;
    try {
      Load(jpeg, c.Bytes);
      ADD_FAILURE() << c.Name << ": no exception";
    } catch (const EJPEG& e) {
      // Callers that catch the general EInvalidGraphic must also receive JPEG errors.
      EXPECT_NE(dynamic_cast<const EInvalidGraphic*>(&e), nullptr);
      EXPECT_FALSE(e.Message().empty()) << c.Name;
      EXPECT_NE(e.Message().find(c.Message), std::string::npos) << c.Name << ": " << e.Message();
    }
    EXPECT_TRUE(jpeg.Empty()) << c.Name;
  }
}

TEST_F(JPEGImageTest, FailedLoadKeepsThePreviousPicture) {
  TJPEGImage jpeg;
  jpeg.LoadFromFile(Encode("good.jpg", "-quality 90"));
  // A start marker, then an application segment whose length of 2 covers only the length field
  // itself, then nothing. Parsing gets past the first marker before it fails, and the earlier
  // picture must survive that.
  EXPECT_THROW(Load(jpeg, {0xFF, 0xD8, 0xFF, 0xE0, 0, 2}), EJPEG);
  EXPECT_EQ(jpeg.Width(), 67);
  EXPECT_EQ(jpeg.Bitmap().Height(), 45);
}

TEST_F(JPEGImageTest, SavesTheOriginalBytesAndCopiesAsABitmap) {
  const std::string file = Encode("good.jpg", "-quality 90 -progressive");
  TJPEGImage jpeg;
  jpeg.LoadFromFile(file);
  TMemoryStream saved;
  jpeg.SaveToStream(saved);
  // Equal bytes rule out a decode and re-encode on saving, which would lose quality.
  EXPECT_EQ(saved.Data(), ReadBytes(file));

  TBitmap bitmap;
  bitmap.Assign(&jpeg);
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
  ExpectSamePixels(bitmap, Reference(file), 0, "assigned");

  TJPEGImage copy;
  copy.Assign(&jpeg);
  EXPECT_TRUE(copy.Equals(jpeg));
  ExpectSamePixels(copy.Bitmap(), Reference(file), 0, "copy");
}

TEST_F(JPEGImageTest, DrawStretchesTheDecodedPicture) {
  TJPEGImage jpeg;
  jpeg.LoadFromFile(Encode("good.jpg", "-quality 90"));
  // Exactly twice 67 x 45, so target pixel (x, y) comes from source pixel (x / 2, y / 2): (133,
  // 89) maps to the last one, (66, 44), and (70, 31) to (35, 15). Exact equality leaves no room
  // for blending neighbours.
  TBitmap target(134, 90, pf24bit);
  target.Canvas().StretchDraw(Rect(0, 0, 134, 90), jpeg);
  for (const TPoint p : {TPoint{0, 0}, TPoint{133, 89}, TPoint{70, 31}})
    EXPECT_EQ(target.Pixel(p.X, p.Y), jpeg.Bitmap().Pixel(p.X / 2, p.Y / 2)) << p.X << "," << p.Y;
  EXPECT_THROW(jpeg.SetWidth(10), EInvalidGraphicOperation);
}
