/*
 * Checks how TIcon loads, draws and saves, mostly with icon files built in memory. An
 * IconImageDesc is turned into image bytes by Dib, IconFile puts the directory in front of one or
 * more of them, and Load runs the result through LoadFromStream; the tests then compare ColorImage
 * and AndMask with what was described. The PNG tests go through a decoder installed by a global
 * call, so their fixture takes it away again afterwards. The last two tests ask ImageMagick's
 * convert for a second opinion.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ImageOracle.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Icon.h"
#include "support/ByteWriter.h"
#include "support/TestSupport.h"

using namespace colvarin;
using namespace colvarin::test;

namespace {


// One image of an icon file. Pixel gives the index (indexed depths) or 0xAARRGGBB; Masked the AND bit.
struct IconImageDesc {
  int Width;
  int Height;
  // Dib treats 8 bits or fewer as palette indexes and packs depths below 8 into shared bytes;
  // above 8 it writes Bits / 8 whole bytes per pixel and no colour table.
  int Bits;
  std::vector<TColor> Palette;  // RGB
  std::function<uint32_t(int x, int y)> Pixel;
  // The default masks nothing, so a description that leaves this out gives an opaque image.
  std::function<bool(int x, int y)> Masked = [](int, int) { return false; };
};

// Lays out the image as an icon stores it: 40-byte header, colour table, colour rows, then mask
// rows, without the file header a .bmp has. Pixel and Masked are asked with y counted from the
// top, although the rows are written from the bottom.
std::vector<uint8_t> Dib(const IconImageDesc& s) {
  std::vector<uint8_t> d;
  PutLE32(d, 40);                                  // header size
  PutLE32(d, static_cast<uint32_t>(s.Width));      // width
  PutLE32(d, static_cast<uint32_t>(s.Height * 2)); // height of colour image + mask
  PutLE16(d, 1);                                   // planes
  PutLE16(d, static_cast<uint32_t>(s.Bits));       // bit count
  // Zero compression means plain rows, and zero colours used means a full table, which is what the
  // loop below writes for indexed depths.
  for (int i = 0; i < 6; ++i) PutLE32(d, 0);       // compression, size, resolution, colours used, important
  if (s.Bits <= 8)
    for (int i = 0; i < (1 << s.Bits); ++i) {
      // A palette shorter than the table is filled up with black: a 4-bit image given two colours
      // still writes 16 entries, as its header promises.
      const TColor c = i < static_cast<int>(s.Palette.size()) ? s.Palette[static_cast<size_t>(i)] : 0;
      // Table entries are stored blue first with a spare fourth byte.
      d.insert(d.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    }
  // Serves the colour image and the mask alike, since both are bottom-up rows that differ just in
  // their bits per pixel.
  const auto rows = [&](int bits, const std::function<uint32_t(int, int)>& value) {
    // Rows are padded to 32 bits. A width of 10 at 4 bits is 40 bits, so the row takes 8 bytes,
    // while its 1-bit mask row takes 4.
    const size_t rowBytes = static_cast<size_t>((s.Width * bits + 31) / 32 * 4);
    for (int y = s.Height - 1; y >= 0; --y) {  // bottom-up
      std::vector<uint8_t> row(rowBytes, 0);
      for (int x = 0; x < s.Width; ++x) {
        const uint32_t v = value(x, y);
        if (bits < 8) {
          // The leftmost pixel sits in the high bits. At 4 bits x = 0 shifts by 4 and x = 1 by 0;
          // at 1 bit x = 9 lands in byte 1 with a shift of 6.
          const int shift = 8 - bits - (x * bits) % 8;
          row[static_cast<size_t>(x * bits / 8)] |= static_cast<uint8_t>(v << shift);
        } else {
          // The low byte goes first, so 0xAARRGGBB is stored as blue, green, red, alpha; at 24
          // bits the loop stops before alpha.
          for (int b = 0; b < bits / 8; ++b) row[static_cast<size_t>(x * bits / 8 + b)] = static_cast<uint8_t>(v >> (8 * b));
        }
      }
      d.insert(d.end(), row.begin(), row.end());
    }
  };
  rows(s.Bits, s.Pixel);
  // The mask has to follow the colour rows directly, because its place is found from their size
  // and not from a field of its own.
  rows(1, [&](int x, int y) { return s.Masked(x, y) ? 1u : 0u; });
  return d;
}

// Builds the 6-byte header, one 16-byte entry per image, then the images in the same order as
// their entries.
std::vector<uint8_t> IconFile(const std::vector<std::vector<uint8_t>>& Images) {
  std::vector<uint8_t> f;
  PutLE16(f, 0);  // reserved
  PutLE16(f, 1);  // type: icon
  PutLE16(f, static_cast<uint32_t>(Images.size()));
  // Offsets count from the start of the file: one image starts at 22, and with two the first
  // starts at 38. The tests that patch single bytes rely on the 22.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(Images.size());
  for (const auto& image : Images) {
    f.insert(f.end(), {0, 0, 0, 0});  // width, height, colours, reserved: readers use the DIB's own
    PutLE16(f, 1);                      // planes
    PutLE16(f, 0);                      // bit count
    PutLE32(f, static_cast<uint32_t>(image.size()));
    PutLE32(f, offset);
    offset += static_cast<uint32_t>(image.size());
  }
  for (const auto& image : Images) f.insert(f.end(), image.begin(), image.end());
  return f;
}

// One colour all over, so a single pixel identifies the image. Indexed depths put the colour at
// index 1, after black.
IconImageDesc Solid(int Size, int Bits, TColor Color) {
  if (Bits <= 8) return {Size, Size, Bits, {clBlack, Color}, [](int, int) { return 1u; }};
  return {Size, Size, Bits, {}, [=](int, int) {
            // Alpha is full because a 32-bit pixel with alpha 0 would be masked. Red and blue are
            // placed for the 0xAARRGGBB that Pixel promises, not in TColor's own order.
            return 0xFF000000u | (uint32_t{GetRValue(Color)} << 16) | (uint32_t{GetGValue(Color)} << 8) | GetBValue(Color);
          }};
}

// Errors from LoadFromStream pass through to the caller, which the test without a decoder depends
// on.
std::unique_ptr<TIcon> Load(const std::vector<uint8_t>& Bytes) {
  TSpanStream s(Bytes);
  auto icon = std::make_unique<TIcon>();
  icon->LoadFromStream(s);
  return icon;
}

// Expects a 1-bit mask, where a set bit means transparent. The leftmost pixel is the high bit: x =
// 9 reads byte 1 with 0x40.
bool MaskBit(const TBitmap& Mask, int x, int y) { return (Mask.ScanLine(y)[x >> 3] & (0x80 >> (x & 7))) != 0; }

}  // namespace

// The colours differ within a case, so the pixel shows which image was kept. The winner's position
// varies too, so taking the first or the last image would not pass.
TEST(Icon, PicksTheLargestImageThenTheDeepest) {
  const struct {
    const char* Name;
    std::vector<IconImageDesc> Images;
    int Size;
    TColor Expected;
  } cases[] = {
      {"larger wins over deeper",
       {Solid(16, 32, clRed), Solid(32, 4, clLime), Solid(24, 8, clBlue)}, 32, clLime},
      {"deeper wins at equal size",
       {Solid(32, 1, clRed), Solid(32, 8, clLime), Solid(32, 4, clBlue), Solid(16, 32, clYellow)}, 32, clLime},
      {"32 bits over 24 bits", {Solid(16, 24, clRed), Solid(16, 32, clBlue)}, 16, clBlue},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<uint8_t>> dibs;
    for (const IconImageDesc& s : c.Images) dibs.push_back(Dib(s));
    const auto icon = Load(IconFile(dibs));
    EXPECT_EQ(icon->Width(), c.Size) << c.Name;
    EXPECT_EQ(icon->Height(), c.Size) << c.Name;
    EXPECT_EQ(icon->ColorImage().Pixel(3, 5), c.Expected) << c.Name;
  }
}

TEST(Icon, AndMaskAndColourRowsComeTopDown) {
  // 10 x 3, 4 bits: colour index = x % 3 on row 0, 1 elsewhere; the mask marks a diagonal and the last column.
  const IconImageDesc desc{10, 3, 4, {clBlack, clRed, clLime}, [](int x, int y) { return y == 0 ? uint32_t(x % 3) : 1u; },
                      [](int x, int y) { return x == y || x == 9; }};
  const auto icon = Load(IconFile({Dib(desc)}));
  TIconInfo info;
  ASSERT_TRUE(GetIconInfo(*icon, info));
  ASSERT_EQ(info.Mask->PixelFormat(), pf1bit);
  ASSERT_EQ(info.Mask->Width(), 10);
  ASSERT_EQ(info.Mask->Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(MaskBit(*info.Mask, x, y), x == y || x == 9) << x << "," << y;
      // Row 0 has its own colours, so a picture left upside down fails here. The outer parentheses
      // keep the commas in the braces from splitting the macro's arguments.
      EXPECT_EQ(info.Color->Pixel(x, y), (y == 0 ? std::vector<TColor>{clBlack, clRed, clLime}[x % 3] : clRed))
          << x << "," << y;
    }
  // A mask converted to 8 bits keeps 0 for opaque and non-zero for transparent (what GIF import reads).
  TBitmap mask8;
  ConvertPixelFormat(*info.Mask, mask8, pf8bit);
  // On row 0 pixel 1 lies off the diagonal and is opaque; pixel 0 lies on it.
  EXPECT_EQ(mask8.ScanLine(0)[1], 0);
  EXPECT_NE(mask8.ScanLine(0)[0], 0);

  // With nothing loaded, GetIconInfo answers false and does not throw.
  TIcon empty;
  EXPECT_FALSE(GetIconInfo(empty, info));
}

TEST(Icon, AlphaIsBlendedOntoWhiteAndOnlyClearPixelsAreMasked) {
  // A 32-bit image whose AND mask is clear; one column per alpha, colour 200, 100, 0.
  struct Column {
    uint32_t Alpha;
    // For alpha 128 the red is (200 * 128 + 255 * 127) / 255 = 227.4, shown as 227. Alpha 1 gives
    // 254.8, so rounding up to 255 is checked as well.
    TColor Shown;  // (c * a + 255 * (255 - a)) / 255, rounded
    // True for alpha 0 alone. The file's own mask is clear in these columns, so the bit must come
    // from alpha.
    bool Masked;
  };
  const Column columns[] = {
      {0, clWhite, true},
      {1, RGB(255, 254, 254), false},
      {128, RGB(227, 177, 127), false},
      {254, RGB(200, 101, 1), false},
      {255, RGB(200, 100, 0), false},
  };
  // 0xC86400 is red 200, green 100, blue 0, with the column's alpha above it in the top byte.
  const IconImageDesc desc{5, 2, 32, {}, [&](int x, int) { return columns[x].Alpha << 24 | 0xC86400u; }};
  const auto icon = Load(IconFile({Dib(desc)}));
  TBitmap drawn(5, 2, pf24bit);
  // Black is none of the blended results, so a pixel that lets the background through cannot be
  // confused with one blended onto white.
  drawn.Canvas().Brush.Color = clBlack;
  drawn.Canvas().FillRect(TRect{0, 0, 5, 2});
  drawn.Canvas().Draw(0, 0, *icon);
  for (int x = 0; x < 5; ++x) {
    SCOPED_TRACE(testing::Message() << "alpha " << columns[x].Alpha);
    EXPECT_EQ(MaskBit(icon->AndMask(), x, 1), columns[x].Masked);
    EXPECT_EQ(icon->ColorImage().Pixel(x, 1), columns[x].Shown);
    // On another background only the fully clear pixel lets it through.
    EXPECT_EQ(drawn.Pixel(x, 1), columns[x].Masked ? clBlack : columns[x].Shown);
  }
}

TEST(Icon, DeepImageWithAColourTable) {
  // A 24-bit image may carry a colour table (colours used = 2); pixels and mask start after it.
  std::vector<uint8_t> dib = Dib({4, 2, 24, {}, [](int x, int) { return x < 2 ? 0xFF0000u : 0x0000FFu; },
                                  [](int x, int y) { return x == 3 && y == 0; }});
  // Byte 32 of the header is the low byte of the colours-used field.
  dib[32] = 2;
  // Two table entries of 4 bytes go in right after the 40-byte header. This is done before
  // IconFile runs, so the directory records the longer size.
  dib.insert(dib.begin() + 40, {1, 2, 3, 0, 4, 5, 6, 0});
  const auto icon = Load(IconFile({dib}));
  EXPECT_EQ(icon->ColorImage().Pixel(0, 1), clRed);
  EXPECT_EQ(icon->ColorImage().Pixel(3, 1), clBlue);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(MaskBit(icon->AndMask(), x, 0), x == 3) << x;
}

// The PNG reader lives above the platform: a stub stands in for it here.
class IconPngDecoder : public testing::Test {
protected:
  // The stub refers to a local of its test, so it must not outlive that test. TearDown also runs
  // when an ASSERT leaves the test early.
  void TearDown() override { SetIconPngDecoder(nullptr); }
};

// Just the PNG signature and the start of its IHDR chunk, enough to tell the format and size. The
// rest is zeros, so a real decoder could not read it.
std::vector<uint8_t> PngLike(uint32_t Width, uint32_t Height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG numbers are stored high byte first, unlike the rest of the icon file: 256 becomes 0, 0, 1,
  // 0.
  for (const uint32_t v : {Width, Height})
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
  png.resize(64, 0);
  return png;
}

TEST_F(IconPngDecoder, PngImagesAreDecodedThroughTheInstalledDecoder) {
  int calls = 0;
  SetIconPngDecoder([&](TStream& Png) -> std::unique_ptr<TGraphic> {
    ++calls;
    uint8_t signature[8];
    // The stream must stand at the PNG signature when the decoder gets it, not at the start of the
    // icon file.
    Png.ReadBuffer(signature, 8);
    EXPECT_EQ(signature[1], 'P') << "the decoder reads the PNG image itself";
    // Red left half, the right half left to the destination.
    auto picture = std::make_unique<TBitmap>(32, 32, pf24bit);
    picture->Canvas().Brush.Color = clRed;
    picture->Canvas().FillRect(TRect{0, 0, 16, 32});
    picture->Canvas().Brush.Color = clBlack;
    picture->Canvas().FillRect(TRect{16, 0, 32, 32});
    // Black is named as the transparent colour, so the loader has to turn the right half into mask
    // bits and show it as white, as the checks at the end expect.
    picture->SetTransparent(true);
    picture->SetTransparentMode(tmFixed);
    picture->SetTransparentColor(clBlack);
    return picture;
  });
  // The PNG image is the largest, so it is the one kept.
  const auto icon = Load(IconFile({Dib(Solid(16, 8, clBlue)), PngLike(32, 32)}));
  // Choosing the image and loading it together cost one decode.
  EXPECT_EQ(calls, 1);
  // Stops the test here on a wrong size, since x = 20 below would lie outside the 16-pixel image.
  ASSERT_EQ(icon->Width(), 32);
  EXPECT_EQ(icon->ColorImage().Pixel(3, 3), clRed);
  EXPECT_FALSE(MaskBit(icon->AndMask(), 3, 3));
  EXPECT_TRUE(MaskBit(icon->AndMask(), 20, 3));
  EXPECT_EQ(icon->ColorImage().Pixel(20, 3), clWhite);
}

TEST_F(IconPngDecoder, WithoutADecoderPngImagesArePassedOver) {
  // The PNG image is larger and comes first, yet the 16-pixel one is taken. On its own, as below,
  // the PNG image leaves nothing to load and the icon is refused.
  const auto icon = Load(IconFile({PngLike(256, 256), Dib(Solid(16, 8, clBlue))}));
  EXPECT_EQ(icon->Width(), 16);
  EXPECT_EQ(icon->ColorImage().Pixel(0, 0), clBlue);
  EXPECT_THROW(Load(IconFile({PngLike(256, 256)})), EInvalidGraphic);
}

TEST(Icon, DamagedFilesAreInvalidIcons) {
  // The image starts at 22: 40 bytes of header, 1024 of table, 256 of pixels and 64 of mask, 1406
  // bytes in all with the directory.
  const std::vector<uint8_t> good = IconFile({Dib(Solid(16, 8, clBlue))});
  const auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> v = good;
    // The checked access makes a patch past the end throw instead of writing outside the copy.
    for (const uint8_t b : bytes) v.at(at++) = b;
    return v;
  };
  // Patches below 22 hit the directory: type at 2, count at 4, image size at 14, offset at 18.
  // Those at 22 + n hit the image header: width at 4, height at 8, bit count at 14, compression at
  // 16, colours used at 32. The last case claims 257 colours where 8 bits allow 256.
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"empty", {}},
      {"directory only", {0, 0, 1, 0, 1, 0}},
      {"no images", {0, 0, 1, 0, 0, 0}},
      {"cursor type", patched(2, {2})},
      {"more entries than the file holds", patched(4, {0xFF, 0xFF})},
      {"image beyond the end", patched(18, {0xF0, 0xFF, 0xFF, 0x7F})},
      {"image size beyond the end", patched(14, {0xFF, 0xFF, 0xFF, 0x00})},
      {"image inside the directory", patched(18, {2, 0, 0, 0})},
      {"cut in the mask", std::vector<uint8_t>(good.begin(), good.end() - 8)},
      {"huge width", patched(22 + 4, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"huge height", patched(22 + 8, {0xFE, 0xFF, 0xFF, 0x7F})},
      {"negative height", patched(22 + 8, {0xE0, 0xFF, 0xFF, 0xFF})},
      {"bit count 7", patched(22 + 14, {7})},
      {"run-length compressed", patched(22 + 16, {1})},
      {"more colours than the depth allows", patched(22 + 32, {0x01, 0x01})},
  };
  for (const auto& c : cases) {
    TIcon icon;
    TSpanStream s(c.Bytes);
    try {
      icon.LoadFromStream(s);
      ADD_FAILURE() << c.Name << ": loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), SInvalidIcon) << c.Name;
    }
    // A failed load must leave the icon empty, not half filled.
    EXPECT_TRUE(icon.Empty()) << c.Name;
  }
}

TEST(Icon, DrawLeavesTheDestinationUnderTheMask) {
  const IconImageDesc desc{4, 4, 8, {clBlack, clBlue}, [](int, int) { return 1u; }, [](int x, int) { return x >= 2; }};
  auto icon = Load(IconFile({Dib(desc)}));
  TBitmap target(8, 8, pf24bit);
  target.Canvas().Brush.Color = clRed;
  target.Canvas().FillRect(Rect(0, 0, 8, 8));
  target.Canvas().StretchDraw(Rect(0, 0, 8, 8), *icon);
  // Stretching 4 pixels to 8 doubles each column, so the masked source columns 2 and 3 cover 4 to
  // 7, where the red stays.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(target.Pixel(x, 5), x < 4 ? clBlue : clRed) << x;
  EXPECT_TRUE(icon->Transparent());
}

TEST(Icon, SizeCannotChange) {
  auto icon = Load(IconFile({Dib(Solid(16, 8, clBlue))}));
  // The setters share a signature, so one loop can call both through member pointers.
  for (auto set : {&TIcon::SetWidth, &TIcon::SetHeight}) {
    try {
      ((*icon).*set)(20);
      ADD_FAILURE() << "size changed";
    } catch (const EInvalidGraphicOperation& e) {
      EXPECT_EQ(e.Message(), SChangeIconSize);
    }
  }
  EXPECT_EQ(icon->Width(), 16);
}

TEST(Icon, SavedIconReadsBackAndImageMagickAgrees) {
  // A width of 13 needs padding in both kinds of row: 13 bytes grow to 16, and 13 mask bits to 4
  // bytes.
  const IconImageDesc desc{13, 7, 8, {clBlack, clRed, clLime, clBlue}, [](int x, int y) { return uint32_t((x + y) % 4); },
                      [](int x, int y) { return (x * y) % 5 == 0; }};
  auto icon = Load(IconFile({Dib(desc), Dib(Solid(8, 4, clRed))}));
  TMemoryStream saved;
  icon->SaveToStream(saved);
  const auto back = Load(saved.Data());
  ASSERT_EQ(back->Width(), 13);
  ASSERT_EQ(back->Height(), 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      // Colours are compared under masked pixels too, so saving has to keep them.
      EXPECT_EQ(back->ColorImage().Pixel(x, y), icon->ColorImage().Pixel(x, y));
      EXPECT_EQ(MaskBit(back->AndMask(), x, y), (x * y) % 5 == 0);
    }
  // The round trip above comes first, so it is checked before the external tool is needed.
  COLVARIN_NEED_ORACLES("convert");
  TempDir dir;
  WriteBytes(dir.File("saved.ico"), saved.Data());
  ASSERT_EQ(test::Run("convert " + dir.File("saved.ico") + " -alpha off " + dir.File("saved.ppm")), 0);
  ExpectSamePixels(icon->ColorImage(), ReadPnm(dir.File("saved.ppm")), 0, "saved icon");
}

TEST(Icon, ImageMagickIconsGiveTheirPixelsAndMask) {
  COLVARIN_NEED_ORACLES("convert");
  TempDir dir;
  // Three sizes: 16 (8 bits), 32 and 48 (32 bits, with a transparent disc outside a circle).
  ASSERT_EQ(test::Run("cd " + dir.Path().string() +
                      " && convert -size 16x16 gradient:red-blue a16.png"
                      " && convert -size 32x32 xc:none -fill green -draw 'circle 16,16 16,4' a32.png"
                      " && convert -size 48x48 gradient:yellow-navy \\( -size 48x48 xc:black -fill white"
                      " -draw 'circle 24,24 24,2' \\) -alpha off -compose copy_opacity -composite a48.png"
                      " && convert a16.png a48.png a32.png multi.ico"
                      " && convert 'multi.ico[1]' -background white -flatten pixels.ppm"
                      " && convert 'multi.ico[1]' -alpha extract alpha.pgm"),
            0);
  TIcon icon;
  icon.LoadFromFile(dir.File("multi.ico"));
  // The loops below index 48 x 48 pixels, so another size must end the test here.
  ASSERT_EQ(icon.Width(), 48);
  // Both pictures come from image 1 of multi.ico. ImageMagick counts from 0 and was given 16, 48
  // and 32, so that is the 48-pixel one.
  const RgbImage pixels = ReadPnm(dir.File("pixels.ppm"));
  const RgbImage alpha = ReadPnm(dir.File("alpha.pgm"));
  int transparent = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      // Both pictures are indexed at three bytes per pixel, so one index serves them; for the grey
      // alpha picture the first byte is enough.
      const size_t i = (static_cast<size_t>(y) * 48 + x) * 3;
      const bool clear = alpha.Rgb[i] == 0;
      transparent += clear;
      EXPECT_EQ(MaskBit(icon.AndMask(), x, y), clear) << x << "," << y;
      // The colours as ImageMagick flattens the icon onto white.
      const TColor shown = icon.ColorImage().Pixel(x, y);
      // A difference of 1 per channel is allowed, because two programs may round the blend
      // differently.
      for (const auto& [ours, theirs] : {std::pair{GetRValue(shown), pixels.Rgb[i]}, {GetGValue(shown), pixels.Rgb[i + 1]},
                                         {GetBValue(shown), pixels.Rgb[i + 2]}})
        EXPECT_LE(std::abs(ours - theirs), 1) << x << "," << y;
    }
  // Guards against a conversion that came out fully clear or fully opaque. A circle of radius 22
  // leaves about 780 of the 2304 pixels outside.
  EXPECT_GT(transparent, 100);
  EXPECT_LT(transparent, 48 * 48 - 100);
}
