/*
 * Checks how TMetafile reads sizes, refuses damaged input, saves and draws, for Windows and
 * enhanced metafiles. StandardWmf, Placeable and Emf build minimal files with the Bytes helper,
 * and Load feeds them to LoadFromStream. The refusal test changes single fields of such files, so
 * its offsets depend on the exact layout the builders write. Drawing goes through a renderer
 * installed by a global call, which RendererGuard clears when its test ends.
 */
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Metafile.h"

using namespace colvarin;

namespace {

// Appends little-endian numbers and returns itself for chaining. Chains often start on a
// temporary, so v must be used or copied within the same expression.
struct Bytes {
  std::vector<uint8_t> v;
  // Keeps the low 16 bits, so a negative coordinate cast to unsigned is stored in two's
  // complement: -100 becomes 9C FF.
  Bytes& u16(uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
    return *this;
  }
  Bytes& u32(uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
  Bytes& add(const Bytes& b) {
    v.insert(v.end(), b.v.begin(), b.v.end());
    return *this;
  }
};

// A Windows metafile from its standard header on: header, SetWindowExt(w, h), a rectangle, end.
Bytes StandardWmf(int w, int h) {
  // The records are built first because the header states the size of the whole.
  Bytes records;
  // Record sizes count 16-bit words and include themselves: 2 for the size, 1 for the function and
  // 2 parameters make 5. The rectangle has 4 parameters, hence 7.
  records.u32(5).u16(0x020C).u16(static_cast<uint32_t>(h)).u16(static_cast<uint32_t>(w));  // SetWindowExt: height, width
  records.u32(7).u16(0x041B).u16(10).u16(20).u16(1).u16(2);  // Rectangle: bottom, right, top, left
  records.u32(3).u16(0);                                       // end of file
  Bytes b;
  b.u16(1).u16(9).u16(0x0300);                               // memory metafile, 9-word header, version 3
  // The records take 30 bytes, so the size is 9 + 15 = 24 words, 48 bytes.
  b.u32(static_cast<uint32_t>(9 + records.v.size() / 2));    // size in words
  b.u16(0).u32(7).u16(0);                                    // objects, largest record, unused
  return b.add(records);
}

// The placeable header: key, handle, box (left, top, right, bottom), units per inch, reserved, checksum.
Bytes Placeable(int left, int top, int right, int bottom, int inch) {
  Bytes b;
  b.u32(0x9AC6CDD7).u16(0).u16(static_cast<uint32_t>(left)).u16(static_cast<uint32_t>(top));
  b.u16(static_cast<uint32_t>(right)).u16(static_cast<uint32_t>(bottom)).u16(static_cast<uint32_t>(inch)).u32(0);
  uint16_t sum = 0;
  // The checksum is the XOR of the ten words before it; with its own two bytes the header is 22
  // long.
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(b.v[i] | (b.v[i + 1] << 8));
  return b.u16(sum);
}

// An enhanced metafile: the 88-byte header (bounds in pixels, frame in 0.01 mm) and the end record.
Bytes Emf(int frameRight, int frameBottom, int boundsRight = 99, int boundsBottom = 49) {
  Bytes b;
  b.u32(1).u32(88);                                                                       // EMR_HEADER, size
  // The bounds include their last pixel, so a right edge of 99 means a width of 100.
  b.u32(0).u32(0).u32(static_cast<uint32_t>(boundsRight)).u32(static_cast<uint32_t>(boundsBottom));  // bounds
  b.u32(0).u32(0).u32(static_cast<uint32_t>(frameRight)).u32(static_cast<uint32_t>(frameBottom));    // frame
  b.u32(0x464D4520).u32(0x10000).u32(88 + 20).u32(2);  // " EMF", version, total bytes, records
  b.u16(1).u16(0).u32(0).u32(0).u32(0);                 // handles, reserved, description, palette entries
  // These give the scale of the frame: 2540 is 25.4 mm, and 25.4 * 1920 / 508 is 96 pixels.
  b.u32(1920).u32(1080).u32(508).u32(286);              // device in pixels and millimetres
  b.u32(14).u32(20).u32(0).u32(16).u32(20);             // EMR_EOF: size 20, no palette, offset, size again
  return b;
}

// The file with its standard header's size counting the 22-byte placeable header too.
std::vector<uint8_t> SizeCountingThePlaceableHeader(std::vector<uint8_t> File) {
  // The size field lies 6 bytes into the standard header, which follows the 22 bytes of the
  // placeable one.
  constexpr size_t kSizeAt = 22 + 6;
  // Adds 11 words for those 22 bytes, so the 24 words of StandardWmf become 35.
  const uint32_t words = (File[kSizeAt] | File[kSizeAt + 1] << 8 | File[kSizeAt + 2] << 16) + 11;
  for (size_t i = 0; i < 4; ++i) File[kSizeAt + i] = static_cast<uint8_t>(words >> (8 * i));
  return File;
}

std::unique_ptr<TMetafile> Load(const std::vector<uint8_t>& bytes) {
  TSpanStream s(bytes);
  auto m = std::make_unique<TMetafile>();
  m->LoadFromStream(s);
  return m;
}

// Clears the renderer even when an ASSERT leaves the test early; the installed one refers to the
// test's locals.
struct RendererGuard {
  ~RendererGuard() { SetMetafileRenderer(nullptr); }
};

}  // namespace

TEST(Metafile, SizeComesFromTheHeaders) {
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    bool Enhanced;
    // Pixels at 96 per inch: a box 2880 wide at 1440 units per inch is 2 inches, so 192. The
    // placeable cases hold a 5 x 5 window extent as well, which must not win over the box.
    int Width, Height;
  } cases[] = {
      {"placeable, 1440 units per inch", Placeable(0, 0, 2880, 1440, 1440).add(StandardWmf(5, 5)).v, false, 192, 96},
      {"placeable with an offset box", Placeable(-100, 50, 200, 350, 96).add(StandardWmf(5, 5)).v, false, 300, 300},
      {"placeable, its size counted in the standard header",
       SizeCountingThePlaceableHeader(Placeable(0, 0, 2880, 1440, 1440).add(StandardWmf(5, 5)).v), false, 192, 96},
      {"standard header: the window extent", StandardWmf(320, 200).v, false, 320, 200},
      {"enhanced: the frame in 0.01 mm", Emf(2540, 1270).v, true, 96, 48},
      {"enhanced with an empty frame: the bounds", Emf(0, 0).v, true, 100, 50},
  };
  for (const auto& c : cases) {
    const auto m = Load(c.Bytes);
    EXPECT_EQ(m->Enhanced(), c.Enhanced) << c.Name;
    EXPECT_EQ(m->Width(), c.Width) << c.Name;
    EXPECT_EQ(m->Height(), c.Height) << c.Name;
    EXPECT_TRUE(m->Transparent());
  }
}

TEST(Metafile, InvalidHeadersAndRecordsAreRefused) {
  std::vector<uint8_t> badChecksum = Placeable(0, 0, 100, 100, 96).add(StandardWmf(5, 5)).v;
  // Byte 20 is the low byte of the checksum, so flipping one bit spoils it and leaves the other
  // fields intact.
  badChecksum[20] ^= 1;
  std::vector<uint8_t> tooBig = StandardWmf(5, 5).v;
  // Byte 6 is the low byte of the size, which now claims 255 words where 24 are there.
  tooBig[6] = 0xFF;  // more words than the stream holds
  std::vector<uint8_t> runaway = StandardWmf(5, 5).v;
  // The header takes 18 bytes and the window extent record 10, so this is the low byte of the
  // rectangle's size.
  runaway[18 + 10] = 0xF0;  // the rectangle record claims 240 words
  // Counting the placeable header is taken only where the records then end with the file.
  std::vector<uint8_t> countedAndLonger = SizeCountingThePlaceableHeader(Placeable(0, 0, 100, 100, 96).add(StandardWmf(5, 5)).v);
  // The counted size of 35 words is 70 bytes, but the stream now holds 80.
  countedAndLonger.insert(countedAndLonger.end(), 10, 0);
  std::vector<uint8_t> emfTooLong = Emf(100, 100).v;
  // Byte 48 is the low byte of the total size, raised from 108 to 255.
  emfTooLong[48] = 0xFF;
  std::vector<uint8_t> emfRecord = Emf(100, 100).v;
  // The end record follows the 88-byte header, with its size 4 bytes in; 200 reaches past the end.
  emfRecord[88 + 4] = 200;
  const std::vector<uint8_t> emf = Emf(100, 100).v;
  const std::vector<uint8_t> emfCut(emf.begin(), emf.begin() + 60);
  std::vector<uint8_t> emfSignature = Emf(100, 100).v;
  // The signature starts at byte 40 with a space, so this replaces the E.
  emfSignature[41] = 'X';
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"placeable checksum", badChecksum},
      {"placeable box without area", Placeable(10, 0, 10, 100, 96).add(StandardWmf(5, 5)).v},
      {"placeable with zero units per inch", Placeable(0, 0, 100, 100, 0).add(StandardWmf(5, 5)).v},
      {"placeable header alone", Placeable(0, 0, 100, 100, 96).v},
      {"size beyond the stream", tooBig},
      {"size counting the placeable header, more bytes after", countedAndLonger},
      {"record beyond the metafile", runaway},
      {"standard header without a window extent", Bytes().u16(1).u16(9).u16(0x300).u32(12).u16(0).u32(3).u16(0).u32(3).u16(0).v},
      {"enhanced size beyond the stream", emfTooLong},
      {"enhanced record beyond the metafile", emfRecord},
      {"enhanced signature", emfSignature},
      {"enhanced header cut short", emfCut},
  };
  for (const auto& c : cases) {
    TMetafile m;
    TSpanStream s(c.Bytes);
    try {
      m.LoadFromStream(s);
      ADD_FAILURE() << c.Name << ": loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), SInvalidMetafile) << c.Name;
    }
    // After a refused load the metafile holds nothing.
    EXPECT_TRUE(m.Empty()) << c.Name;
  }
}

TEST(Metafile, SavingKeepsTheBytesAndRecordsANewSize) {
  const std::vector<uint8_t> wmf = Placeable(0, 0, 2880, 1440, 1440).add(StandardWmf(5, 5)).v;
  const std::vector<uint8_t> emf = Emf(2540, 1270).v;
  for (const auto& original : {wmf, emf}) {
    auto m = Load(original);
    TMemoryStream saved;
    m->SaveToStream(saved);
    // Without a change of size the file comes back byte for byte, headers included.
    EXPECT_EQ(saved.Data(), original);

    // The new size has other proportions than the old, so width and height must be recorded
    // separately.
    m->SetWidth(48);
    m->SetHeight(300);
    TMemoryStream resized;
    m->SaveToStream(resized);
    const auto back = Load(resized.Data());
    EXPECT_EQ(back->Width(), 48);
    EXPECT_EQ(back->Height(), 300);
    // The new size is written into existing header fields: the drawing data does not grow.
    EXPECT_EQ(back->Data().size(), m->Data().size());
  }
  // A metafile without a placeable header gains one, so any reader knows its size.
  auto standard = Load(StandardWmf(320, 200).v);
  TMemoryStream saved;
  standard->SaveToStream(saved);
  // Keeps the access to the first byte below within bounds.
  ASSERT_GE(saved.Size(), 4);
  // The low byte of the placeable key, which is stored first.
  EXPECT_EQ(saved.Data()[0], 0xD7);
  const auto back = Load(saved.Data());
  EXPECT_EQ(back->Width(), 320);
  EXPECT_EQ(back->Height(), 200);
  // Data leaves out the placeable header, so a file that gained one still compares equal here.
  // Passing both ends makes a difference in length fail too.
  EXPECT_TRUE(std::equal(back->Data().begin(), back->Data().end(), standard->Data().begin(), standard->Data().end()));
}

TEST(Metafile, DrawingGoesThroughTheInstalledRenderer) {
  RendererGuard guard;
  auto m = Load(Emf(2540, 1270).v);
  TBitmap target(20, 20, pf24bit);
  // Starts from a known state: without a renderer, drawing raises an error instead of leaving the
  // target silently unpainted.
  SetMetafileRenderer(nullptr);
  EXPECT_FALSE(HasMetafileRenderer());
  EXPECT_THROW(target.Canvas().StretchDraw(Rect(0, 0, 20, 20), *m), EInvalidGraphic);

  std::vector<TRect> calls;
  SetMetafileRenderer([&](const TMetafile& Metafile, TCanvas& Canvas, const TRect& R) {
    EXPECT_TRUE(Metafile.Enhanced());
    // The renderer gets the whole enhanced file: 88 bytes of header and 20 of end record.
    EXPECT_EQ(Metafile.Data().size(), 108u);
    Canvas.Brush.Color = clRed;
    Canvas.FillRect(R);
    calls.push_back(R);
  });
  EXPECT_TRUE(HasMetafileRenderer());
  target.Canvas().StretchDraw(Rect(2, 3, 12, 13), *m);
  ASSERT_EQ(calls.size(), 1u);
  // The rectangle must arrive as it was given, not scaled to the metafile's own size.
  EXPECT_EQ(calls[0], Rect(2, 3, 12, 13));
  EXPECT_EQ(target.Pixel(5, 5), clRed);
  // This pixel lies outside the rectangle, so it keeps the white of the new bitmap.
  EXPECT_EQ(target.Pixel(15, 15), clWhite);

  // Installing a renderer returns the one it replaces, so a caller can put that back later.
  const TMetafileRenderer previous = SetMetafileRenderer(nullptr);
  EXPECT_TRUE(static_cast<bool>(previous));
}

TEST(Metafile, AssignCopiesEverything) {
  auto m = Load(Placeable(0, 0, 2880, 1440, 1440).add(StandardWmf(5, 5)).v);
  // Set apart from the 192 in the header, so the copy has to take over the current width and not
  // work it out again.
  m->SetWidth(77);
  TMetafile copy;
  copy.Assign(m.get());
  EXPECT_EQ(copy.Width(), 77);
  EXPECT_EQ(copy.Height(), 96);
  EXPECT_EQ(copy.Inch(), 1440);
  EXPECT_TRUE(copy.Equals(*m));
}

TEST(Metafile, TheBoxADrawingFillsComesFromThePlaceableHeaderOrTheWindowExtent) {
  // The box stays in the file's own units with its offset, negative left edge included; a file
  // without the placeable header gets one that starts at 0, 0.
  EXPECT_EQ(Load(Placeable(-100, 50, 200, 350, 96).add(StandardWmf(5, 5)).v)->Box(), Rect(-100, 50, 200, 350));
  EXPECT_EQ(Load(StandardWmf(320, 200).v)->Box(), Rect(0, 0, 320, 200));
}
