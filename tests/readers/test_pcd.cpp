// The Photo CD reader: files ImageMagick writes, and stored images made here byte by byte
// (the base image's row pairs of two luminance rows and two half-width chroma rows).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "readers/ExtraReaderTest.h"
#include "readers/PcdGraphic.h"

namespace colvarin::test {
namespace {

constexpr int kW = 768, kH = 512;
constexpr size_t kBaseAt = 196608;
constexpr size_t kOrientationAt = 194635;

// A disc image holding the base image: Y(x, row), and C1, C2 per pair and half column.
struct PcdImage {
  Bytes File = Bytes(kBaseAt + size_t{kW} * kH * 3 / 2, 0);
  PcdImage(uint8_t Y, uint8_t C1, uint8_t C2) {
    const char signature[] = "PCD_IPI";
    std::copy(signature, signature + 7, File.begin() + 2048);
    for (int k = 0; k < kH / 2; ++k) {
      uint8_t* pair = Pair(k);
      std::fill(pair, pair + 2 * kW, Y);
      std::fill(pair + 2 * kW, pair + 2 * kW + kW / 2, C1);
      std::fill(pair + 2 * kW + kW / 2, pair + 3 * kW, C2);
    }
  }
  uint8_t* Pair(int K) { return File.data() + kBaseAt + size_t{3 * kW} * K; }
  uint8_t& Y(int X, int Row) { return Pair(Row / 2)[(Row % 2) * kW + X]; }
  uint8_t& C1(int I, int K) { return Pair(K)[2 * kW + I]; }
  void SetOrientation(uint8_t Byte) { File[kOrientationAt] = Byte; }
};

std::unique_ptr<TPCDGraphic> Load(const Bytes& File, int Resolution = 2) {
  auto picture = std::make_unique<TPCDGraphic>();
  picture->SetResolution(Resolution);
  TSpanStream stream(File);
  picture->LoadFromStream(stream);
  return picture;
}

// Pearson correlation of two byte strings of one length.
double Correlation(const Bytes& A, const Bytes& B) {
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  const double n = static_cast<double>(A.size());
  for (size_t i = 0; i < A.size(); ++i) {
    sa += A[i], sb += B[i], saa += double(A[i]) * A[i], sbb += double(B[i]) * B[i], sab += double(A[i]) * B[i];
  }
  return (n * sab - sa * sb) / std::sqrt((n * saa - sa * sa) * (n * sbb - sb * sb));
}

// The reader's colour conversion has fixed coefficients (luminance scaled by 1.3584) that
// ImageMagick's own Photo CD colour model does not share, so the two decodes of one file
// differ by a smooth tone curve, not by the byte. What must agree is the picture: size,
// row pairs, chroma planes and their places. On a smooth picture that is a correlation
// near 1 for each channel; swapped chroma planes, a wrong offset or rows out of order
// fall far below it.
TEST(PcdTest, ReadsWhatImageMagickWrote) {
  COLVARIN_NEED_ORACLES("convert");
  TempDir dir;
  std::string head = "P6\n768 512\n255\n";
  Bytes source(head.begin(), head.end());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      source.insert(source.end(), {uint8_t(x * 120 / 767), uint8_t(y * 120 / 511), uint8_t((x + y) * 120 / 1278)});
  WriteBytes(dir.File("src.ppm"), source);
  ASSERT_TRUE(Tool("convert '" + dir.File("src.ppm") + "' pcd:'" + dir.File("a.pcd") + "'"));
  ASSERT_TRUE(Tool("convert '" + dir.File("a.pcd") + "' -depth 8 rgb:'" + dir.File("a.rgb") + "'"));
  const Bytes expected = ReadBytes(dir.File("a.rgb"));

  const auto picture = Load(ReadBytes(dir.File("a.pcd")));
  ASSERT_EQ(picture->Width(), kW);
  ASSERT_EQ(picture->Height(), kH);
  EXPECT_EQ(picture->PixelFormat(), pf24bit);
  const Bytes got = RgbOf(*picture);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t channel = 0; channel < 3; ++channel) {
    Bytes ours, theirs;
    for (size_t i = channel; i < got.size(); i += 3) {
      ours.push_back(got[i]);
      theirs.push_back(expected[i]);
    }
    EXPECT_GT(Correlation(ours, theirs), 0.999) << "channel " << channel;
  }
}

struct Landing {
  int X, Y;
};

struct OrientationCase {
  const char* Name;
  uint8_t Byte;  // at the orientation's place: only its two low bits count
  int Width, Height;
  // Where the stored top-left, top-right and bottom-left pixels land.
  Landing TopLeft, TopRight, BottomLeft;
};

class PcdOrientationTest : public testing::TestWithParam<OrientationCase> {};

// Neutral chroma (C1 156, C2 137): every pixel is grey 1.3584 Y, so each corner is told
// by its own luminance.
TEST_P(PcdOrientationTest, TurnsTheStoredImage) {
  const OrientationCase& c = GetParam();
  PcdImage image(50, 156, 137);
  image.Y(0, 0) = 100;           // grey 136
  image.Y(kW - 1, 0) = 150;      // grey 204
  image.Y(0, kH - 1) = 180;      // grey 245
  image.SetOrientation(c.Byte);
  const auto picture = Load(image.File);
  ASSERT_EQ(picture->Width(), c.Width);
  ASSERT_EQ(picture->Height(), c.Height);
  EXPECT_EQ(picture->Pixel(c.TopLeft.X, c.TopLeft.Y), RGB(136, 136, 136));
  EXPECT_EQ(picture->Pixel(c.TopRight.X, c.TopRight.Y), RGB(204, 204, 204));
  EXPECT_EQ(picture->Pixel(c.BottomLeft.X, c.BottomLeft.Y), RGB(245, 245, 245));
  EXPECT_EQ(picture->Pixel(c.Width / 2, c.Height / 2), RGB(68, 68, 68)) << "1.3584 x 50 = 67.92";
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, PcdOrientationTest,
    testing::Values(OrientationCase{"Upright", 0, 768, 512, {0, 0}, {767, 0}, {0, 511}},
                    OrientationCase{"QuarterTurn", 1, 512, 768, {0, 767}, {0, 0}, {511, 767}},
                    // Upside down, not mirrored: the columns keep their place.
                    OrientationCase{"UpsideDown", 2, 768, 512, {0, 511}, {767, 511}, {0, 0}},
                    OrientationCase{"ThreeQuarterTurn", 3, 512, 768, {0, 0}, {0, 767}, {511, 0}},
                    OrientationCase{"HighBitsIgnored", 0xFD, 512, 768, {0, 767}, {0, 0}, {511, 767}}),
    CaseName());

TEST(PcdTest, NeutralChromaIsGrey) {
  const auto picture = Load(PcdImage(100, 156, 137).File);
  EXPECT_EQ(picture->Pixel(0, 0), RGB(136, 136, 136));
  EXPECT_EQ(picture->Pixel(767, 511), RGB(136, 136, 136));
}

// Chroma is stored at half width for each row pair; the rows between are interpolated
// with the next pair, and the last pair uses its own chroma again.
TEST(PcdTest, ChromaIsWidenedAndInterpolated) {
  PcdImage image(100, 156, 137);
  image.C1(1, 0) = 166;
  image.C1(1, kH / 2 - 1) = 166;
  const auto picture = Load(image.File);
  const struct {
    int X, Row;
    TColor Colour;  // blue 135.84 + 2.2179 (C1 - 156), green 135.84 - 0.4302726 (C1 - 156)
  } cases[] = {
      {2, 0, RGB(136, 132, 158)},    // C1 166 itself
      {1, 0, RGB(136, 134, 147)},    // (156 + 166) div 2 = 161
      {3, 0, RGB(136, 134, 147)},    // (166 + 156) div 2
      {2, 1, RGB(136, 134, 147)},    // with the next pair: (166 + 156) div 2
      {3, 1, RGB(136, 135, 140)},    // (166 + 156 + 156 + 156) div 4 = 158
      {2, 2, RGB(136, 136, 136)},    // the second pair is neutral
      {2, 511, RGB(136, 132, 158)},  // the last pair's own chroma: (166 + 166) div 2
  };
  for (const auto& c : cases) EXPECT_EQ(picture->Pixel(c.X, c.Row), c.Colour) << c.X << ", " << c.Row;
}

TEST(PcdTest, ReadsTheSmallerResolutionsAndFromTheStreamPosition) {
  // The 192 x 128 image at 8192 and the 384 x 256 one at 47104, neutral grey 100.
  PcdImage image(0, 156, 137);
  std::fill(image.File.begin() + 8192, image.File.begin() + 8192 + 192 * 128 * 3 / 2, 100);
  for (size_t k = 0; k < 64; ++k) {
    std::fill_n(image.File.begin() + 8192 + k * 576 + 384, 96, 156);
    std::fill_n(image.File.begin() + 8192 + k * 576 + 480, 96, 137);
  }
  const auto small = Load(image.File, 0);
  EXPECT_EQ(small->Width(), 192);
  EXPECT_EQ(small->Height(), 128);
  EXPECT_EQ(small->Pixel(191, 127), RGB(136, 136, 136));

  Bytes shifted(100 + image.File.size(), 0xEE);
  std::copy(image.File.begin(), image.File.end(), shifted.begin() + 100);
  auto picture = std::make_unique<TPCDGraphic>();
  TSpanStream stream(shifted);
  stream.SetPosition(100);
  picture->LoadFromStream(stream);
  EXPECT_EQ(picture->BasePosition(), 100);
  EXPECT_EQ(picture->Width(), 768);
  EXPECT_EQ(picture->Pixel(5, 5), RGB(0, 0, 0)) << "the base image, Y 0";
}

TEST(PcdTest, Refuses) {
  PcdImage good(100, 156, 137);
  Bytes noSignature = good.File;
  noSignature[2048] = 'X';
  const Bytes cut(good.File.begin(), good.File.end() - 1);
  const struct {
    const char* Name;
    const Bytes& File;
    int Resolution;
    const char* Error;
  } cases[] = {
      {"wrong signature", noSignature, 2, "Exception: PCD: wrong image format."},
      {"image cut short", cut, 2, "EReadError: Erreur de lecture du flux"},
      {"no room for the signature", Bytes(100), 2, "EReadError: Erreur de lecture du flux"},
      {"unknown resolution", good.File, 3, "Exception: PCD: image size currently not supported"},
  };
  for (const auto& c : cases) {
    std::string error = "no error";
    try {
      Load(c.File, c.Resolution);
    } catch (const Exception& e) {
      error = e.ClassName() + ": " + e.Message();
    }
    EXPECT_EQ(error, c.Error) << c.Name;
  }
}

}  // namespace
}  // namespace colvarin::test
