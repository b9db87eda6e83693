// Importing pictures into GIF frames: the row importers of each pixel format,
// the reduction of true-colour pictures, transparency masks, icons, copies
// between GIF pictures and the failures on the way.
#include <gtest/gtest.h>

#include <algorithm>

#include "gif/ColorReduction.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "platform/Exceptions.h"
#include "platform/Icon.h"
#include "platform/Metafile.h"
#include "platform/Picture.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

namespace colvarin {
namespace {

// Colours fill the picture row by row and start over when the list runs out: 4 wide with {A, B,
// C}, pixel (0, 1) is number 4, and 4 % 3 = 1 gives B. One colour therefore fills any size, but
// the list must not be empty, as its size is the divisor.
std::unique_ptr<TBitmap> Bitmap24(int Width, int Height, const std::vector<TColor>& Colors) {
  auto bitmap = std::make_unique<TBitmap>(Width, Height, pf24bit);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) bitmap->SetPixel(x, y, Colors[static_cast<size_t>((y * Width + x) % Colors.size())]);
  return bitmap;
}

// Copies the indexes out, one byte a pixel and row after row, so a whole frame can be compared
// with a literal list.
std::vector<uint8_t> Pixels(const TGIFSubImage& Frame) { return {Frame.PixelData().begin(), Frame.PixelData().end()}; }

std::vector<TColor> MapColors(TGIFColorMap& Map) {
  std::vector<TColor> colors;
  for (int i = 0; i < Map.Count(); ++i) colors.push_back(Map.ColorAt(i));
  return colors;
}

// Records each progress report in the order it arrives. The handler captures the address of the
// log, so the log has to stay in place for as long as an image may still report to it.
struct ProgressLog {
  struct Event {
    TProgressStage Stage;
    int Percent;
    std::string Message;
  };
  std::vector<Event> Events;
  TProgressEvent Handler() {
    return [this](TObject*, TProgressStage Stage, uint8_t Percent, bool, const TRect&, const std::string& Msg) {
      Events.push_back({Stage, Percent, Msg});
    };
  }
};

// None of the three is black, so a black map entry in the tests below cannot be mistaken for a
// colour of the source picture.
constexpr TColor A = RGB(10, 20, 30), B = RGB(200, 0, 0), C = RGB(0, 255, 7);

TEST(ImportRows, TwentyFourBitColoursInOrderOfAppearance) {
  TGIFImage gif;
  gif.ReductionMethod = rdNone;
  auto bitmap = Bitmap24(5, 1, {A, B, A, C, A});
  gif.Assign(bitmap.get());
  ASSERT_EQ(gif.Images().Count(), 1);
  TGIFSubImage& frame = *gif.Images().SubImage(0);
  // A colour gets the next free index when it is first met: A is 0, B is 1 and C, met at the
  // fourth pixel, is 2. Later A pixels reuse index 0.
  EXPECT_EQ(MapColors(frame.LocalMap()), (std::vector<TColor>{A, B, C}));
  EXPECT_EQ(Pixels(frame), (std::vector<uint8_t>{0, 1, 0, 2, 0}));
  EXPECT_EQ(gif.Width(), 5);
  EXPECT_EQ(gif.Height(), 1);
}

TEST(ImportRows, RingMissesStillFindEarlierColours) {
  // Ten colours cycle through the 8 slots, then the first ones come back.
  std::vector<TColor> colors;
  // Ten colours differing in red only, 0 to 180. Once all have passed, 8 slots can hold no more
  // than the last eight, colours 2 to 9.
  for (int i = 0; i < 10; ++i) colors.push_back(RGB(static_cast<uint8_t>(i * 20), 1, 2));
  std::vector<TColor> row = colors;
  // Colours 0 and 1 have been pushed out of the slots by now while colour 9 has not, so the tail
  // mixes misses with a hit. A miss that was taken for a new colour would make the map longer than
  // 10.
  row.insert(row.end(), {colors[0], colors[9], colors[1], colors[0]});
  TGIFImage gif;
  gif.ReductionMethod = rdNone;
  gif.Assign(Bitmap24(static_cast<int>(row.size()), 1, row).get());
  TGIFSubImage& frame = *gif.Images().SubImage(0);
  EXPECT_EQ(frame.LocalMap().Count(), 10);
  // The indexes also show that an opaque import is not sorted by use: colour 9 occurs twice and
  // colour 2 once, yet colour 2 keeps the lower index.
  EXPECT_EQ(Pixels(frame), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 9, 1, 0}));
}

TEST(ImportRows, IndexedBitmapsBitsAndNibbles) {
  const TPalette two(std::vector<TPaletteEntry>{{0, 0, 0, 0}, {255, 255, 255, 0}});
  TBitmap mono(10, 1, pf1bit);
  mono.SetPalette(&two);
  // The highest bit is the leftmost pixel. Ten pixels take all of this byte and the top two bits
  // of the next one; the six bits left over are padding and must not turn into pixels.
  mono.ScanLine(0)[0] = 0b10110001;
  mono.ScanLine(0)[1] = 0b01000000;
  TGIFImage gif;
  gif.Assign(&mono);
  EXPECT_EQ(Pixels(*gif.Images().SubImage(0)), (std::vector<uint8_t>{1, 0, 1, 1, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(gif.Images().SubImage(0)->LocalMap().Count(), 2);

  TBitmap nibbles(3, 1, pf4bit);
  nibbles.SetPalette(&SystemPalette16());
  // The high nibble comes first: 0x5C gives 5 and 12, 0xA3 gives 10. With three pixels the final 3
  // is padding.
  nibbles.ScanLine(0)[0] = 0x5C;
  nibbles.ScanLine(0)[1] = 0xA3;
  // The same image is assigned again, so this also checks that the new picture takes the place of
  // the old frame: SubImage(0) is now the 4-bit one.
  gif.Assign(&nibbles);
  EXPECT_EQ(Pixels(*gif.Images().SubImage(0)), (std::vector<uint8_t>{5, 12, 10}));
  // An indexed picture brings its whole palette along, all 16 entries, though only three of them
  // are used.
  EXPECT_EQ(gif.Images().SubImage(0)->LocalMap().Count(), 16);

  TBitmap bytes(3, 2, pf8bit);
  bytes.SetPalette(&DefaultPalette());
  const uint8_t rows[2][3] = {{19, 0, 7}, {1, 2, 3}};
  // Written through ScanLine for each row, so nothing here depends on how far apart the rows lie
  // in memory.
  for (int y = 0; y < 2; ++y) std::copy(rows[y], rows[y] + 3, bytes.ScanLine(y));
  gif.Assign(&bytes);
  TGIFSubImage& frame = *gif.Images().SubImage(0);
  EXPECT_EQ(Pixels(frame), (std::vector<uint8_t>{19, 0, 7, 1, 2, 3}));
  EXPECT_EQ(MapColors(frame.LocalMap())[19], clWhite);
}

TEST(ImportBitmap, OctreeSystemFloydSteinbergGivesTheReducedIndexes) {
  std::vector<TColor> colors;
  // The casts wrap at 256, so the colours jump about instead of forming a ramp, and pixel 256 has
  // the colour of pixel 0 again.
  for (int i = 0; i < 600; ++i) colors.push_back(RGB(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(i)));
  auto source = Bitmap24(30, 20, colors);
  auto copy = Bitmap24(30, 20, colors);
  // The reference result comes from a direct call on a separate, equal bitmap, so neither run can
  // disturb the other's input. The 8 has to agree with the image's default PaletteBits, which this
  // test does not set.
  auto reduced = ReduceBitmapColors(*copy, rdOctreeSystem, dkFloydSteinberg, nullptr, 8);

  TGIFImage gif;
  gif.ReductionMethod = rdOctreeSystem;
  gif.DitherKind = dkFloydSteinberg;
  ProgressLog log;
  gif.OnProgress = log.Handler();
  gif.Assign(source.get());
  TGIFSubImage& frame = *gif.Images().SubImage(0);
  ASSERT_EQ(frame.LocalMap().Count(), 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(frame.LocalMap().ColorAt(i), reduced->GetPalette()->ColorOf(i)) << i;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(frame.PixelAt(x, y), reduced->ScanLine(y)[x]) << x << ", " << y;
  // Two events at least, so that the first and the last one checked below are different reports.
  ASSERT_GE(log.Events.size(), 2u);
  EXPECT_EQ(log.Events.front().Stage, TProgressStage::psStarting);
  EXPECT_EQ(log.Events.front().Message, "Converting...");
  EXPECT_EQ(log.Events.back().Stage, TProgressStage::psEnding);
  EXPECT_EQ(log.Events.back().Percent, 100);

  // No reduced bitmap is kept beside the pixels: drawing builds the same one from them.
  EXPECT_EQ(frame.FrameBitmap(), nullptr);
  TBitmap* drawn = frame.RenderBitmap();
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->PixelFormat(), pf8bit);
  ASSERT_NE(drawn->GetPalette(), nullptr);
  EXPECT_EQ(*drawn->GetPalette(), *reduced->GetPalette());
  for (int y = 0; y < 20; ++y)
    ASSERT_TRUE(std::equal(reduced->ScanLine(y), reduced->ScanLine(y) + 30, drawn->ScanLine(y))) << y;
}

TEST(ImportBitmap, SmallPalettesStillGiveAFullMap) {
  // Both methods have fewer than 256 colours of their own, 216 and 20. The map is still filled up
  // to 256, with black at the end.
  for (TReductionMethod method : {rdWeb216, rdSystem20}) {
    TGIFImage gif;
    gif.ReductionMethod = method;
    gif.Assign(Bitmap24(4, 4, {A, B, C}).get());
    TGIFColorMap& map = gif.Images().SubImage(0)->LocalMap();
    ASSERT_EQ(map.Count(), 256) << int(method);
    EXPECT_EQ(map.ColorAt(255), clBlack);
  }
  // In a cube of 6 x 6 x 6 colours white has level 5 in each channel: 5 * 36 + 5 * 6 + 5 = 215.
  TGIFImage gif;  // default rdWeb216: (255,255,255) is index 215
  gif.Assign(Bitmap24(1, 1, {clWhite}).get());
  EXPECT_EQ(gif.Images().SubImage(0)->PixelAt(0, 0), 215);
}

TEST(ImportBitmap, TransparentBitmapGetsAControlBlock) {
  // Bottom-left pixel (A) is the transparent colour.
  auto bitmap = Bitmap24(3, 2, {B, C, B, A, B, A});
  // The rows are B C B on top and A B A below, so exactly (0, 1) and (2, 1) have to become
  // transparent.
  bitmap->SetTransparent(true);
  TGIFImage gif;
  gif.ReductionMethod = rdNone;
  gif.Assign(bitmap.get());
  TGIFSubImage& frame = *gif.Images().SubImage(0);
  ASSERT_TRUE(frame.Transparent());
  ASSERT_NE(frame.ControlBlock(), nullptr);
  EXPECT_TRUE(frame.ControlBlock()->IsTransparent());
  const int t = frame.ControlBlock()->TransparentIndex();
  // The transparent index is the last entry of the map and is black, whatever colour the marked
  // pixels had in the source.
  EXPECT_EQ(t, frame.LocalMap().Count() - 1);
  EXPECT_EQ(frame.LocalMap().ColorAt(t), clBlack);
  for (int x : {0, 2}) EXPECT_EQ(frame.PixelAt(x, 1), t);
  // B between the two marked pixels must stay visible: the marking goes by colour, not by row.
  EXPECT_NE(frame.PixelAt(1, 1), t);
  EXPECT_EQ(frame.LocalMap().ColorAt(frame.PixelAt(0, 0)), B);
}

TEST(ImportBitmap, NoRoomOrNoMarkedPixelMeansNoTransparency) {
  // 256 colours fill the map.
  std::vector<TColor> all;
  // 16 x 16 pixels, each with its own red value, use every index once. A transparent entry would
  // be number 257, so the import leaves the frame opaque and adds no extension.
  for (int i = 0; i < 256; ++i) all.push_back(RGB(static_cast<uint8_t>(i), 0, 0));
  auto full = Bitmap24(16, 16, all);
  full->SetTransparent(true);
  TGIFImage gif;
  gif.ReductionMethod = rdNone;
  gif.Assign(full.get());
  EXPECT_FALSE(gif.Images().SubImage(0)->Transparent());
  EXPECT_EQ(gif.Images().SubImage(0)->Extensions().Count(), 0);

  // A fixed transparent colour that no pixel has: the map stays as the usage sort left it.
  auto none = Bitmap24(4, 1, {A, B, B, B});
  none->SetTransparent(true);
  none->SetTransparentMode(tmFixed);
  none->SetTransparentColor(C);
  gif.Assign(none.get());
  TGIFSubImage& frame = *gif.Images().SubImage(0);
  EXPECT_FALSE(frame.Transparent());
  // B is used three times and A once, so B moves to index 0 and the pixels are rewritten to match.
  // In order of appearance the map would be A, B and the pixels 0, 1, 1, 1.
  EXPECT_EQ(MapColors(frame.LocalMap()), (std::vector<TColor>{B, A}));
  EXPECT_EQ(Pixels(frame), (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST(ImportMask, EveryColourButBlackMarksAPixel) {
  // A 1-bit mask whose table starts with white, and a 24-bit one with colours
  // that are close to black but not black.
  const TPalette whiteFirst(std::vector<TPaletteEntry>{{255, 255, 255, 0}, {0, 0, 0, 0}});
  TBitmap mono(4, 1, pf1bit);
  mono.SetPalette(&whiteFirst);
  // Bit 1 selects the second table entry, which is black here. A mask read by its bits instead of
  // its colours would mark the opposite pixels. The low four bits lie beyond the width of 4.
  mono.ScanLine(0)[0] = 0b10100000;  // pixels 0 and 2 black
  TBitmap deep(4, 1, pf24bit);
  // Each near-black colour differs from black by 1 in a single channel, so a test that skips a
  // channel or allows a tolerance fails on one of them.
  const TColor deepColors[] = {clBlack, RGB(1, 0, 0), RGB(0, 1, 0), RGB(0, 0, 1)};
  for (int x = 0; x < 4; ++x) deep.SetPixel(x, 0, deepColors[x]);
  struct Case {
    const TBitmap* Mask;
    std::vector<bool> Marked;
  };
  // Each case starts from a newly imported frame, because ApplyMask changes the pixels and adds
  // transparency that would carry over to the next one.
  for (const Case& c : {Case{&mono, {false, true, false, true}}, Case{&deep, {false, true, true, true}}}) {
    TGIFImage gif;
    gif.ReductionMethod = rdNone;
    gif.Assign(Bitmap24(4, 1, {A, B, C, B}).get());
    TGIFSubImage& frame = *gif.Images().SubImage(0);
    frame.ApplyMask(*c.Mask);
    ASSERT_TRUE(frame.Transparent());
    const int t = frame.ControlBlock()->TransparentIndex();
    // Compares both ways: a marked pixel must have the transparent index and an unmarked one must
    // not.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(frame.PixelAt(x, 0) == t, c.Marked[static_cast<size_t>(x)]) << x;
  }
}

// A 24-bit icon of 4 x 2 pixels whose right half is transparent.
std::vector<uint8_t> IconFile() {
  // The 6-byte header and the one 16-byte directory entry make 22 bytes, which is the offset
  // stored for the image data.
  std::vector<uint8_t> f = {0, 0, 1, 0, 1, 0,                   // reserved, type 1 (icon), one image
                            4, 2, 0, 0, 1, 0, 24, 0,            // 4 x 2, no palette, 1 plane, 24 bits
                            0, 0, 0, 0, 22, 0, 0, 0};           // size (patched), offset 22
  const uint8_t info[40] = {40, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0,  // header size, width 4, height 2 x 2
                            1, 0, 24, 0};                         // planes, bit count; the rest 0
  f.insert(f.end(), info, info + 40);
  // Four pixels of 3 bytes are 12 bytes, already a multiple of 4, so these rows need no padding.
  // Another width may need some.
  for (int y = 0; y < 2; ++y)  // bottom-up rows of blue, green, red
    for (int x = 0; x < 4; ++x) f.insert(f.end(), {static_cast<uint8_t>(50 * x), static_cast<uint8_t>(100 + y), 200});
  // A set bit means transparent. Each mask row is padded to 4 bytes, though four pixels need only
  // half a byte.
  for (int y = 0; y < 2; ++y) f.insert(f.end(), {0b00110000, 0, 0, 0});  // AND mask: columns 2 and 3
  // Can be taken only after all the data is in: 40 header bytes + 24 colour bytes + 8 mask bytes =
  // 72. It goes into bytes 14 to 17, lowest byte first.
  const uint32_t size = static_cast<uint32_t>(f.size() - 22);
  for (int i = 0; i < 4; ++i) f[14 + i] = static_cast<uint8_t>(size >> (8 * i));
  return f;
}

TEST(ImportGraphic, IconBecomesATransparentFrame) {
  TIcon icon;
  TMemoryStream stream(IconFile());
  icon.LoadFromStream(stream);
  ASSERT_EQ(icon.Width(), 4);
  TGIFImage gif;
  // The reduction method stays at its default, so the colours may change on the way; the checks
  // below look only at which pixels are transparent.
  gif.Assign(&icon);
  ASSERT_EQ(gif.Images().Count(), 1);
  TGIFSubImage& frame = *gif.Images().SubImage(0);
  ASSERT_TRUE(frame.Transparent());
  ASSERT_NE(frame.ControlBlock(), nullptr);
  EXPECT_TRUE(frame.ControlBlock()->IsTransparent());
  const int t = frame.ControlBlock()->TransparentIndex();
  EXPECT_EQ(t, frame.LocalMap().Count() - 1);
  for (int y = 0; y < 2; ++y) {
    EXPECT_NE(frame.PixelAt(0, y), t);
    EXPECT_NE(frame.PixelAt(1, y), t);
    EXPECT_EQ(frame.PixelAt(2, y), t);
    EXPECT_EQ(frame.PixelAt(3, y), t);
  }
}

// A placeable Windows metafile of 4 x 2 pixels holding only its end record;
// what it paints comes from the renderer the test installs.
std::vector<uint8_t> MetafileFile() {
  std::vector<uint8_t> f = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0,  // placeable key, handle
                            0, 0, 0, 0, 4, 0, 2, 0,        // bounding box 0, 0, 4, 2
                            96, 0, 0, 0, 0, 0, 0, 0};      // 96 units an inch, reserved, checksum (patched)
  uint16_t sum = 0;
  // The checksum is the XOR of the ten 16-bit words before it, bytes 0 to 19, so it has to be
  // computed after the bounding box and the units are set. A change to either changes the sum.
  for (int i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(f[i] | (f[i + 1] << 8));
  f[20] = static_cast<uint8_t>(sum);
  f[21] = static_cast<uint8_t>(sum >> 8);
  // The size of 12 words is the 9 of this header plus the 3 of the end record added below. Another
  // record would have to be counted here too.
  const uint8_t standard[18] = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0,  // type, header words, version, size 12 words
                                0, 0, 3, 0, 0, 0, 0, 0};        // objects, largest record 3 words, parameters
  f.insert(f.end(), standard, standard + 18);
  f.insert(f.end(), {3, 0, 0, 0, 0, 0});  // end record
  return f;
}

TEST(ImportGraphic, MetafileUnpaintedPixelsBecomeTransparent) {
  TMetafile metafile;
  TMemoryStream stream(MetafileFile());
  metafile.LoadFromStream(stream);
  ASSERT_EQ(metafile.Width(), 4);
  ASSERT_EQ(metafile.Height(), 2);
  // Paints the left half red, whatever the background.
  const TMetafileRenderer previous = SetMetafileRenderer([](const TMetafile&, TCanvas& Canvas, const TRect& R) {
    Canvas.Brush.Color = RGB(255, 0, 0);
    Canvas.FillRect(Rect(R.Left, R.Top, R.Left + R.Width() / 2, R.Bottom));
  });
  TGIFImage gif;
  gif.ReductionMethod = rdNone;
  // The renderer is restored on both ways out and before the first ASSERT below, since a failing
  // ASSERT returns from the test at once and would leave it installed for later tests.
  try {
    gif.Assign(&metafile);
  } catch (...) {
    SetMetafileRenderer(previous);
    throw;
  }
  SetMetafileRenderer(previous);
  ASSERT_EQ(gif.Images().Count(), 1);
  TGIFSubImage& frame = *gif.Images().SubImage(0);
  ASSERT_TRUE(frame.Transparent());
  const int t = frame.ControlBlock()->TransparentIndex();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      // Painted pixels are compared by colour, because their index depends on the order of the
      // map; unpainted ones are compared by index, because their entry's colour is never shown.
      if (x < 2)
        EXPECT_EQ(frame.LocalMap().ColorAt(frame.PixelAt(x, y)), RGB(255, 0, 0)) << x << ", " << y;
      else
        EXPECT_EQ(frame.PixelAt(x, y), t) << x << ", " << y;
    }
}

TEST(ImportGraphic, PictureContainerAndUnsupportedSources) {
  TPicture picture;
  // The picture takes over the bitmap through the unique_ptr, so the test keeps no pointer to it.
  picture.SetGraphic(Bitmap24(2, 2, {A}));
  TGIFImage gif;
  gif.ReductionMethod = rdNone;
  gif.Assign(&picture);
  ASSERT_EQ(gif.Images().Count(), 1);
  EXPECT_EQ(gif.Images().SubImage(0)->LocalMap().ColorAt(0), A);

  TBitmap holder(1, 1, pf24bit);
  try {
    gif.Assign(&holder.Canvas());  // persistent, but no picture
    // FAIL records the failure and returns from the test; it throws nothing, so the catch below
    // cannot hide a missing exception.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Impossible d'affecter TCanvas à TGIFImage");
  }
  // The image held the frame from the picture above. A refused source therefore also clears what
  // was there before.
  EXPECT_TRUE(gif.Empty());
}

TEST(ImportFailures, TooManyColoursLeavesThePictureEmpty) {
  std::vector<TColor> colors;
  // Colour 256 wraps to red 0, but its green is 256 >> 8 = 1, so it differs from colour 0 and
  // there really are 257 colours.
  for (int i = 0; i < 257; ++i) colors.push_back(RGB(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 9));
  TGIFImage gif;
  gif.ReductionMethod = rdNone;
  ProgressLog log;
  gif.OnProgress = log.Handler();
  try {
    gif.Assign(Bitmap24(257, 1, colors).get());
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Color table overflow");
  }
  EXPECT_TRUE(gif.Empty());
  ASSERT_FALSE(log.Events.empty());
  // A failed import still sends its closing report, with 0 percent where a successful one ends at
  // 100, so a listener that opened something on psStarting can close it.
  EXPECT_EQ(log.Events.back().Stage, TProgressStage::psEnding);
  EXPECT_EQ(log.Events.back().Percent, 0);
}

TEST(ImportFailures, AGivenPaletteReductionFailsOnTheEmptyBitmap) {
  TGIFImage gif;
  // No palette is supplied anywhere in this test. The import ends in the scan line error, and the
  // image must be left without a frame.
  gif.ReductionMethod = rdGivenPalette;
  try {
    gif.Assign(Bitmap24(2, 2, {A}).get());
    FAIL();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_STREQ(e.what(), SScanLine);
  }
  EXPECT_TRUE(gif.Empty());
}

TEST(ImportBitmap, OtherTrueColourFormatsLeaveTheCallersBitmapAlone) {
  auto bitmap = Bitmap24(3, 1, {A, B, C});
  // Converted after the colours are set, so the source has the same colours in another layout. The
  // import needs 24-bit rows from it without changing the format the caller sees.
  bitmap->SetPixelFormat(pf32bit);
  TGIFImage gif;
  gif.ReductionMethod = rdNone;
  gif.Assign(bitmap.get());
  EXPECT_EQ(bitmap->PixelFormat(), pf32bit);
  EXPECT_EQ(MapColors(gif.Images().SubImage(0)->LocalMap()), (std::vector<TColor>{A, B, C}));
}

TEST(ImportBitmap, ReducingA32BitBitmapKeepsItsFormatAndAlpha) {
  std::vector<TColor> colors;
  for (int i = 0; i < 300; ++i) colors.push_back(RGB(static_cast<uint8_t>(i * 5), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i)));
  auto bitmap = Bitmap24(20, 15, colors);
  // The reference is made from a 24-bit bitmap with the same colours. That temporary lives until
  // the end of the full statement, so the reference passed stays valid during the call.
  auto expected = ReduceBitmapColors(*Bitmap24(20, 15, colors), rdOctreeSystem, dkFloydSteinberg, nullptr, 8);
  bitmap->SetPixelFormat(pf32bit);
  // Byte 3 of each 4-byte pixel is the alpha. x * 12 reaches 228 at x = 19, which still fits a
  // byte, and it differs from column to column, so an overwritten or shifted alpha shows up.
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) bitmap->ScanLine(y)[4 * x + 3] = static_cast<uint8_t>(x * 12);
  TGIFImage gif;
  gif.ReductionMethod = rdOctreeSystem;
  gif.DitherKind = dkFloydSteinberg;
  gif.Assign(bitmap.get());
  // An ASSERT, because the loop below reads four bytes a pixel and would run past the rows of a
  // narrower format.
  ASSERT_EQ(bitmap->PixelFormat(), pf32bit);
  TGIFSubImage& frame = *gif.Images().SubImage(0);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(bitmap->ScanLine(y)[4 * x + 3], x * 12) << x << ", " << y;
      ASSERT_EQ(frame.PixelAt(x, y), expected->ScanLine(y)[x]) << x << ", " << y;
    }
}

// A picture of many colours: smooth ramps with grain, so every method and dither
// engine has errors to spread and rows that differ.
std::unique_ptr<TBitmap> GrainyPicture(int Width, int Height, TPixelFormat Format, unsigned Seed) {
  // Built in 24 bits whatever Format is, since the loop writes three bytes a pixel; the conversion
  // comes last.
  auto bitmap = std::make_unique<TBitmap>(Width, Height, pf24bit);
  unsigned state = Seed;
  for (int y = 0; y < Height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < Width; ++x) {
      // Unsigned arithmetic wraps in a defined way, so one seed gives the same picture on every
      // run. The tests rely on this to build equal twins instead of copying a bitmap.
      state = state * 1103515245u + 12345u;
      // Taken from the upper bits, since the low bits of such a generator repeat after a short
      // cycle. The grain is 0 to 31.
      const int grain = static_cast<int>((state >> 16) & 31);
      // The ramp plus grain may pass 255 and wrap: with Width 37, x = 36 gives 248, and a grain of
      // 31 makes 279, stored as 23. Such jumps give the dithering large errors to spread.
      row[3 * x] = static_cast<uint8_t>((x * 255 / Width + grain) & 255);
      row[3 * x + 1] = static_cast<uint8_t>((y * 255 / Height + grain / 2) & 255);
      row[3 * x + 2] = static_cast<uint8_t>(((x + y) / 3 + grain) & 255);
    }
  }
  bitmap->SetPixelFormat(Format);
  return bitmap;
}

// Returns the whole file as bytes, so that one comparison covers pixels, colour maps and
// extensions together.
std::vector<uint8_t> Saved(TGIFImage& GIF) {
  TMemoryStream stream;
  GIF.SaveToStream(stream);
  return stream.Data();
}

TEST(ImportBitmap, EveryMethodGivesTheRowsAndTableOfTheReducedBitmap) {
  const TReductionMethod methods[] = {rdSystem20, rdHalftone, rdSystemGray4, rdBlackWhite,
                                      rdGray256,  rdWeb216,   rdOctree,      rdOctreeSystem};
  const TDitherKind dithers[] = {dkNearest, dkFloydSteinberg, dkStucki, dkBurkes};
  for (TReductionMethod method : methods)
    for (TDitherKind dither : dithers) {
      SCOPED_TRACE("method " + std::to_string(static_cast<int>(method)) + " dither " +
                   std::to_string(static_cast<int>(dither)));
      const std::unique_ptr<TBitmap> expected =
          ReduceBitmapColors(*GrainyPicture(37, 23, pf24bit, 9), method, dither, nullptr, 5);
      TGIFImage gif;
      gif.ReductionMethod = method;
      gif.DitherKind = dither;
      // Has to equal the 5 passed to ReduceBitmapColors above, or methods that depend on the bit
      // count would give other tables.
      gif.PaletteBits = 5;
      gif.Assign(GrainyPicture(37, 23, pf24bit, 9).get());
      TGIFSubImage& frame = *gif.Images().SubImage(0);
      ASSERT_EQ(frame.LocalMap().Count(), 256);
      for (int i = 0; i < 256; ++i) ASSERT_EQ(frame.LocalMap().ColorAt(i), expected->GetPalette()->ColorOf(i)) << i;
      // Just the 37 bytes of visible pixels are compared, as a bitmap row may be longer than its
      // width.
      for (int y = 0; y < 23; ++y)
        ASSERT_TRUE(std::equal(expected->ScanLine(y), expected->ScanLine(y) + 37, frame.ScanRow(y))) << "row " << y;
    }
}

// A bitmap used up by the import gives the GIF that its copy gives, whatever the
// format, and is left empty. The large ones give their rows back in several pieces
// while they are dithered, with and without compression alongside.
TEST(ImportBitmap, AConsumedBitmapGivesTheGIFOfItsCopy) {
  struct TCase {
    const char* Name;
    TPixelFormat Format;
    int Width, Height;
    bool Transparent;
    TReductionMethod Method;
    TDitherKind Dither;
    int Threads;
  } cases[] = {
      {"large, compressed alongside", pf24bit, 1000, 1100, false, rdOctreeSystem, dkFloydSteinberg, 0},
      {"large, on one thread", pf24bit, 700, 800, false, rdWeb216, dkStucki, 1},
      {"32 bits, reduced from a copy", pf32bit, 700, 900, false, rdOctree, dkSierra, 0},
      {"transparent", pf24bit, 40, 30, true, rdWeb216, dkFloydSteinberg, 0},
      {"8 bits, taken as it is", pf8bit, 50, 40, false, rdOctreeSystem, dkFloydSteinberg, 0},
      {"4 bits", pf4bit, 33, 9, false, rdOctreeSystem, dkFloydSteinberg, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Two bitmaps built from the same seed stand for a source and its copy: one is only read, the
    // other is given away.
    const std::unique_ptr<TBitmap> copy = GrainyPicture(c.Width, c.Height, c.Format, 4);
    const std::unique_ptr<TBitmap> used = GrainyPicture(c.Width, c.Height, c.Format, 4);
    copy->SetTransparent(c.Transparent);
    used->SetTransparent(c.Transparent);
    TGIFImage assigned, consumed;
    // Both images get the same settings, so a difference in the files can only come from the way
    // the bitmap was handed over.
    for (TGIFImage* gif : {&assigned, &consumed}) {
      gif->ReductionMethod = c.Method;
      gif->DitherKind = c.Dither;
      gif->ConversionThreads = c.Threads;
    }
    assigned.Assign(copy.get());
    // The bitmap's contents are moved, not the unique_ptr, so the object behind it still exists
    // and can be asked whether it is empty.
    consumed.ConsumeBitmap(std::move(*used));
    EXPECT_TRUE(used->Empty());
    ASSERT_EQ(consumed.Images().Count(), 1);
    EXPECT_EQ(consumed.Images().SubImage(0)->Transparent(), c.Transparent);
    EXPECT_EQ(Saved(consumed), Saved(assigned));
  }
}

TEST(CopyGIF, KeepsFramesMapsExtensionsAndSettings) {
  TGIFImage source;
  source.ReductionMethod = rdNone;
  // The first frame gets a control block through its transparency and the second, opaque one does
  // not, so the copy is tried on both kinds.
  auto first = Bitmap24(3, 2, {B, C, B, A, B, A});
  first->SetTransparent(true);
  source.Assign(first.get());
  source.Add(Bitmap24(2, 2, {C, A}).get());
  source.PaintOptions = gdTransparent | gdTile;
  source.DitherKind = dkStucki;
  source.PaletteBits = 4;
  // Does nothing, but it is a handler that is set; without it, finding none in the copy would
  // prove nothing.
  source.OnFormatWarning = [](TObject*, int, const std::string&) {};
  ProgressLog log;
  // Attached only after the source has its frames, so the log holds the reports of the copy and
  // none of the two imports.
  source.OnProgress = log.Handler();

  TGIFImage copy;
  copy.Assign(&source);
  ASSERT_EQ(copy.Images().Count(), 2);
  EXPECT_EQ(copy.Width(), source.Width());
  for (int i = 0; i < 2; ++i) {
    TGIFSubImage& a = *source.Images().SubImage(i);
    TGIFSubImage& b = *copy.Images().SubImage(i);
    EXPECT_EQ(Pixels(b), Pixels(a)) << i;
    EXPECT_EQ(MapColors(b.LocalMap()), MapColors(a.LocalMap())) << i;
    EXPECT_EQ(b.Extensions().Count(), a.Extensions().Count()) << i;
    EXPECT_EQ(b.Transparent(), a.Transparent()) << i;
  }
  TGIFSubImage& frame = *copy.Images().SubImage(0);
  ASSERT_NE(frame.ControlBlock(), nullptr);
  // The blocks must be separate objects with equal contents; a shared one would let an edit of the
  // copy change the source.
  EXPECT_NE(frame.ControlBlock(), source.Images().SubImage(0)->ControlBlock());
  EXPECT_EQ(frame.ControlBlock()->TransparentIndex(), source.Images().SubImage(0)->ControlBlock()->TransparentIndex());
  EXPECT_EQ(copy.PaintOptions, source.PaintOptions);
  EXPECT_EQ(copy.DitherKind, dkStucki);
  EXPECT_EQ(copy.ReductionMethod, rdNone);
  EXPECT_EQ(copy.PaletteBits, 8);  // not copied
  EXPECT_FALSE(copy.OnProgress);
  EXPECT_FALSE(copy.OnFormatWarning);

  std::vector<std::string> messages;
  for (const auto& e : log.Events) messages.push_back(e.Message);
  ASSERT_EQ(log.Events.size(), 4u);  // starting, one per frame, ending
  EXPECT_EQ(messages, std::vector<std::string>(4, "Copying..."));
  // Event 1 is the first of two frames, 1 / 2 = 50 percent; event 3 is the closing report.
  EXPECT_EQ(log.Events[1].Percent, 50);
  EXPECT_EQ(log.Events[3].Percent, 100);
}

}  // namespace
}  // namespace colvarin
