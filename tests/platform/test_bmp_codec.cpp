/*
 * Builds BMP files byte by byte in memory, loads them and checks the pixels, the pixel format or
 * the exception raised. Most tests start from BmpHeader, append masks, colour table and stored
 * rows in that order, and hand the bytes to Load. The header's pixel offset is computed from the
 * counts passed in, so the appended bytes must match those counts. One test makes its file with
 * SaveToStream instead, and the last one calls ReadDib on data that has no file header.
 */
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Exceptions.h"

using namespace colvarin;

namespace {

struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint32_t x) { v.push_back(static_cast<uint8_t>(x)); return *this; }
  // Low byte first, as BMP stores numbers; u8 drops the higher bits, so 0x07E0 is written as E0
  // 07.
  Bytes& u16(uint32_t x) { return u8(x).u8(x >> 8); }
  Bytes& u32(uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
  Bytes& raw(std::initializer_list<uint8_t> b) { v.insert(v.end(), b); return *this; }
};

// File header + 40-byte information header; the caller appends masks, colours and pixels.
Bytes BmpHeader(int w, int h, int bits, uint32_t compression, uint32_t colors, uint32_t extra) {
  Bytes b;
  // extra counts the bytes between header and colour table, here the bit-field masks. Three 4-byte
  // masks without colours give 14 + 40 + 12 = 66, and so do three colours without masks.
  const uint32_t offset = 14 + 40 + extra + colors * 4;
  b.raw({'B', 'M'}).u32(0).u32(0).u32(offset);  // signature, file size (unused), reserved, pixel offset
  // The cast keeps the bit pattern of a negative height, which is how a file says that its top row
  // comes first.
  b.u32(40).u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(h));  // header size, width, height
  b.u16(1).u16(static_cast<uint32_t>(bits)).u32(compression).u32(0);     // planes, bit count, compression, image size
  b.u32(0).u32(0).u32(colors).u32(0);                                     // resolution, colours used, important
  return b;
}

TBitmap Load(const std::vector<uint8_t>& file) {
  TSpanStream s(file);
  TBitmap b;
  b.LoadFromStream(s);
  return b;
}

}  // namespace

TEST(BmpCodec, EveryFormatSurvivesSaveAndLoad) {
  for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    TBitmap b(7, 3, pf24bit);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) b.SetPixel(x, y, (x + y) % 2 ? clWhite : (x % 3 ? clBlack : clRed));
    // Colours lost here do not matter: the loaded picture is compared with b after this
    // conversion, so only saving and loading must be exact.
    b.SetPixelFormat(f);
    TMemoryStream s;
    b.SaveToStream(s);
    s.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(s);
    // 15 and 16 bits both take two bytes a pixel, so this also shows that the file keeps the two
    // apart.
    EXPECT_EQ(back.PixelFormat(), f) << BitsPerPixel(f);
    ASSERT_EQ(back.Width(), 7);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(back.Pixel(x, y), b.Pixel(x, y)) << BitsPerPixel(f) << " " << x << "," << y;
  }
}

TEST(BmpCodec, BottomUpAndTopDownRows) {
  for (int sign : {1, -1}) {
    Bytes b = BmpHeader(1, 2 * sign, 24, 0, 0, 0);
    // Bytes run blue, green, red. With a positive height the first stored row is the bottom one, y
    // = 1, so the second, blue, is on top.
    b.raw({0, 0, 255, 0}).raw({255, 0, 0, 0});  // first stored row red, second blue (each padded to 4)
    const TBitmap bmp = Load(b.v);
    EXPECT_EQ(bmp.Pixel(0, 0), sign > 0 ? clBlue : clRed);
    EXPECT_EQ(bmp.Pixel(0, 1), sign > 0 ? clRed : clBlue);
  }
}

TEST(BmpCodec, Rle8RunsLiteralsDeltaAndEndOfLine) {
  Bytes b = BmpHeader(6, 3, 8, 1, 3, 0);
  b.raw({0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0});  // colours 0 black, 1 red, 2 blue
  b.raw({3, 1});                          // bottom row: three of index 1
  // After a zero byte, 0, 1 and 2 are the codes for end of line, end of picture and delta, so a
  // literal has at least three pixels. An odd count is padded to an even one.
  b.raw({0, 3, 2, 2, 2, 0});              // literal of three 2s, padded
  b.raw({0, 0});                          // end of line
  // The end of line left the position at x 0 in the middle row, so this moves to x 4 in the top
  // row. Everything jumped over must stay index 0, which the checks of the middle and top rows
  // rely on.
  b.raw({0, 2, 4, 1});                    // delta: right 4, up 1
  b.raw({2, 1});                          // two of index 1 at x 4, 5 of the top row
  b.raw({0, 1});                          // end of picture
  const TBitmap bmp = Load(b.v);
  ASSERT_EQ(bmp.PixelFormat(), pf8bit);
  const uint8_t* bottom = bmp.ScanLine(2);
  EXPECT_EQ(std::vector<uint8_t>(bottom, bottom + 6), (std::vector<uint8_t>{1, 1, 1, 2, 2, 2}));
  const uint8_t* middle = bmp.ScanLine(1);
  EXPECT_EQ(std::vector<uint8_t>(middle, middle + 6), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
  const uint8_t* top = bmp.ScanLine(0);
  EXPECT_EQ(std::vector<uint8_t>(top, top + 6), (std::vector<uint8_t>{0, 0, 0, 0, 1, 1}));
}

TEST(BmpCodec, Rle4AlternatesNibblesAndClipsRunsAtTheRightEdge) {
  Bytes b = BmpHeader(5, 1, 4, 2, 2, 0);
  b.raw({0, 0, 0, 0, 255, 255, 255, 0});
  b.raw({7, 0x10});  // seven pixels 1,0,1,0,... of which five fit
  b.raw({0, 1});
  const TBitmap bmp = Load(b.v);
  const uint8_t* row = bmp.ScanLine(0);
  EXPECT_EQ(row[0], 0x10);
  EXPECT_EQ(row[1], 0x10);
  // Two pixels share a byte, the left one in the high half. The fifth pixel is the last, so the
  // low half lies beyond the edge and is not compared.
  EXPECT_EQ(row[2] >> 4, 1);
}

TEST(BmpCodec, BitFieldsOf565AndOddMasks) {
  Bytes b = BmpHeader(2, 1, 16, 3, 0, 12);
  b.u32(0xF800).u32(0x07E0).u32(0x001F);
  b.u16(0xF800).u16(0x07E0);  // pure red, pure green
  TBitmap bmp = Load(b.v);
  EXPECT_EQ(bmp.PixelFormat(), pf16bit);
  EXPECT_EQ(bmp.Pixel(0, 0), clRed);
  EXPECT_EQ(bmp.Pixel(1, 0), clLime);

  Bytes c = BmpHeader(1, 1, 16, 3, 0, 12);
  c.u32(0x0F00).u32(0x00F0).u32(0x000F);  // 4-4-4
  // Four bits widen to eight by a factor of 17: red 0xF becomes 255 and green 8 becomes 0x88. The
  // second number only pads the row to four bytes.
  c.u16(0x0F80).u16(0);
  bmp = Load(c.v);
  EXPECT_EQ(bmp.Pixel(0, 0), RGB(255, 0x88, 0));
}

TEST(BmpCodec, CoreHeaderWithThreeByteColours) {
  Bytes b;
  // The 12-byte header has no colour count, so one bit a pixel implies two table entries of three
  // bytes, and the pixels start at 32.
  b.raw({'B', 'M'}).u32(0).u32(0).u32(14 + 12 + 6);
  b.u32(12).u16(2).u16(1).u16(1).u16(1);  // size, width, height, planes, bits
  b.raw({0, 0, 255, 0, 255, 0});          // red, green
  b.raw({0x40, 0, 0, 0});                 // pixels 0, 1
  const TBitmap bmp = Load(b.v);
  EXPECT_EQ(bmp.Pixel(0, 0), clRed);
  EXPECT_EQ(bmp.Pixel(1, 0), clLime);
}

TEST(BmpCodec, DamagedFilesRaiseInvalidGraphic) {
  const Bytes good = [] {
    Bytes b = BmpHeader(2, 2, 24, 0, 0, 0);
    b.raw({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    return b;
  }();
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"bad signature", [&] { auto v = good.v; v[0] = 'X'; return v; }()});
  // The last three bytes are two of padding and one colour byte, so a real part of a pixel is
  // missing.
  cases.push_back({"truncated pixels", std::vector<uint8_t>(good.v.begin(), good.v.end() - 3)});
  cases.push_back({"truncated header", std::vector<uint8_t>(good.v.begin(), good.v.begin() + 30)});
  // Patched positions include the 14-byte file header: width at 18, bit count at 28, compression
  // at 30. The good values fit in one byte, so changing the low byte sets the whole field.
  cases.push_back({"zero width", [&] { auto v = good.v; v[18] = 0; return v; }()});
  cases.push_back({"bit count 7", [&] { auto v = good.v; v[28] = 7; return v; }()});
  cases.push_back({"unknown compression", [&] { auto v = good.v; v[30] = 9; return v; }()});
  cases.push_back({"header size 200", [&] { auto v = good.v; v[14] = 200; return v; }()});
  cases.push_back({"300 colours", [] { Bytes b = BmpHeader(1, 1, 8, 0, 300, 0); return b.v; }()});
  cases.push_back({"huge declared size", [] {
    Bytes b = BmpHeader(0x7FFFFFFF, 0x7FFFFFF, 24, 0, 0, 0);
    b.raw({0, 0, 0, 0});
    return b.v;
  }()});
  for (const auto& [name, bytes] : cases) {
    try {
      Load(bytes);
      ADD_FAILURE() << name << " loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "L'image bitmap n'est pas valide") << name;
    } catch (const EOutOfMemory&) {
      // Only this case may end for lack of memory instead of as an invalid picture.
      EXPECT_STREQ(name, "huge declared size");
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
    }
  }
  EXPECT_NO_THROW(Load(good.v));
}

// Run-length data may be far shorter than its picture, so the file length cannot expose a false
// size. One byte a pixel would need 3,600,000,000 bytes, more than a signed 32-bit number can
// hold.
TEST(BmpCodec, RunLengthPictureOfHugeSizeFailsClearly) {
  Bytes b = BmpHeader(60000, 60000, 8, 1, 1, 0);
  b.raw({0, 0, 0, 0});  // one colour
  b.raw({0, 1});        // end of picture at once
  EXPECT_THROW(Load(b.v), EOutOfMemory);
}

TEST(BmpCodec, DibReaderStopsAtThePictureForIcons) {
  // A DIB with doubled height (the AND mask follows), as inside icons.
  Bytes b;
  b.u32(40).u32(1).u32(4).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  b.raw({255, 0, 0, 0, 0, 0, 255, 0});  // two rows: blue (bottom), red (top)
  b.raw({0x80, 0, 0, 0, 0, 0, 0, 0});   // the AND mask rows
  TMemoryStream s(b.v);
  TBitmap bmp;
  // The header says 4 rows, colour and mask together; the last argument gives the 2 rows that
  // belong to the picture.
  ReadDib(s, static_cast<int64_t>(b.v.size()), bmp, 2);
  EXPECT_EQ(bmp.Height(), 2);
  EXPECT_EQ(bmp.Pixel(0, 0), clRed);
  // 40 header bytes plus two rows of 4: the stream must stand at the mask so that an icon reader
  // can go on from there.
  EXPECT_EQ(s.Position(), 48);
}
