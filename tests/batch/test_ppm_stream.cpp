// Pixel maps that follow one another on a stream: the three binary kinds, maximum
// values, alpha over white, the end of the stream, and streams cut or damaged.
#include <gtest/gtest.h>

#include <string>

#include "batch/PpmStream.h"
#include "platform/Exceptions.h"

namespace colvarin {
namespace {

std::vector<uint8_t> Bytes(const std::string& Text) { return {Text.begin(), Text.end()}; }

// The red, green and blue of pixel (X, Y) of a 24-bit bitmap.
std::array<int, 3> Rgb(const TBitmap& B, int X, int Y) {
  const uint8_t* p = B.ScanLine(Y) + X * 3;
  return {p[2], p[1], p[0]};
}

TEST(PpmStream, ReadsPicturesOneAfterAnother) {
  std::vector<uint8_t> data;
  auto add = [&](const std::string& Head, std::initializer_list<uint8_t> Samples) {
    data.insert(data.end(), Head.begin(), Head.end());
    data.insert(data.end(), Samples);
  };
  // A pixel map with a comment: 2 x 1, red then a dark blue.
  add("P6\n# made by a video tool\n2 1\n255\n", {255, 0, 0, 0, 0, 80});
  // A grey map, maximum 15: 15 is white, 5 is 85.
  add("P5 2 1 15\n", {15, 5});
  // Sixteen-bit samples, most significant byte first: 65535 is 255, 32896 is 128.
  add("P6 1 1 65535\n", {0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00});
  // An arbitrary map with alpha: opaque green, and black at alpha 0 shows white.
  add("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", {0, 255, 0, 255, 0, 0, 0, 0});
  // Grey with alpha 128: black over white keeps 127/255 of the white.
  add("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n", {0, 128});
  data.push_back('\n');  // whitespace after the last picture is still the end

  TSpanStream stream(data);
  TPpmStream reader(stream);
  struct Expected {
    int Width, Height;
    std::vector<std::array<int, 3>> Pixels;
  };
  const std::vector<Expected> expected = {
      {2, 1, {{255, 0, 0}, {0, 0, 80}}},  {2, 1, {{255, 255, 255}, {85, 85, 85}}}, {1, 1, {{255, 128, 0}}},
      {2, 1, {{0, 255, 0}, {255, 255, 255}}}, {1, 1, {{127, 127, 127}}}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::unique_ptr<TBitmap> picture = reader.Next();
    ASSERT_TRUE(picture) << i;
    EXPECT_EQ(picture->PixelFormat(), pf24bit);
    ASSERT_EQ(picture->Width(), expected[i].Width) << i;
    ASSERT_EQ(picture->Height(), expected[i].Height) << i;
    for (int x = 0; x < expected[i].Width; ++x) EXPECT_EQ(Rgb(*picture, x, 0), expected[i].Pixels[size_t(x)]) << i;
  }
  EXPECT_EQ(reader.Next(), nullptr);
  EXPECT_EQ(reader.Count(), 5);
}

TEST(PpmStream, DamagedStreamsNameThePicture) {
  const std::string good = std::string("P6 1 1 255\n") + '\x01' + '\x02' + '\x03';
  struct Case {
    const char* Name;
    std::string Data;
    std::string Message;
  };
  const Case cases[] = {
      {"cut in the samples", good + "P6 2 2 255\n" + std::string(7, 'x'),
       "picture 2 of the stream: cut short at row 2 of 2"},
      {"cut in the header", good + "P6 2", "picture 2 of the stream: no height in the header"},
      {"plain text map", "P3 1 1 255\n1 2 3\n", "picture 1 of the stream: only binary maps (P5, P6, P7) can follow one another"},
      {"not a map", "GIF89a", "picture 1 of the stream: not a PPM, PGM or PAM picture"},
      {"maximum 0", "P5 1 1 0\n\x01", "picture 1 of the stream: the maximum value must be from 1 to 65535"},
      {"no pixels", "P6 0 5 255\n", "picture 1 of the stream: no pixels"},
      {"huge side", "P6 99999999 1 255\n", "picture 1 of the stream: the width is too large"},
      {"no end of header", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\n", "picture 1 of the stream: the header has no ENDHDR"},
      {"depth 5", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n",
       "picture 1 of the stream: a depth of 5 is not grey, RGB or with alpha"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> data = Bytes(c.Data);
    TSpanStream stream(data);
    TPpmStream reader(stream);
    try {
      while (reader.Next()) {
      }
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
    }
  }
}

TEST(PpmStream, APictureBeyondTheBitmapLimitIsRefusedBeforeItsPixels) {
  // 60000 x 60000 pixels of 3 bytes would be 10 GB: refused from the header alone.
  const std::vector<uint8_t> data = Bytes("P6 60000 60000 255\n");
  TSpanStream stream(data);
  TPpmStream reader(stream);
  EXPECT_THROW(reader.Next(), EOutOfMemory);
}

}  // namespace
}  // namespace colvarin
