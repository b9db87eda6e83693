// The converter's PNG road: a file read from disk chunk by chunk for its pixels must
// give what the whole file read from memory gives (pixels, chunks, error and where the
// stream stops), and must not keep the file's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/PngObject.h"
#include "readers/PngTestFiles.h"
#include "readers/ReaderTestUtil.h"

namespace colvarin::test {
namespace {

// The tests read the same bytes twice, through LoadFromStream from memory and through
// LoadPixelsFromStream from a file on disk, and require two equal Outcome records. Describe fills
// a record for either road: it runs the load, notes the error and the stream position, and after a
// success adds chunk names, size, transparency mode and pixel planes. Equality is defaulted, so a
// field added here is compared too, but it tells nothing until Describe sets it.
struct Outcome {
  // Empty means the load succeeded; otherwise it holds the exception's class name, a colon and the
  // message.
  std::string Error;
  std::vector<std::string> Chunks;
  int Width = 0, Height = 0;
  int Mode = 0;
  // Rgb is what a bitmap shows after Assign, while Alpha and LowBytes come straight from the
  // header's planes, because a bitmap's colours would not reveal a difference in them.
  Bytes Rgb, Alpha, LowBytes;
  int64_t Position = 0;
  bool operator==(const Outcome&) const = default;
};

// Prints a summary without pixels or chunk names, so two outcomes that differ only there look the
// same in a failure message.
void PrintTo(const Outcome& O, std::ostream* Out) {
  *Out << "{" << (O.Error.empty() ? "read" : O.Error) << ", " << O.Width << " x " << O.Height << ", " << O.Chunks.size()
       << " chunks, stopped at " << O.Position << "}";
}

// Load must read from the same Stream into the same Picture that are passed beside it, or the
// position and the pixels would describe something else.
Outcome Describe(TPNGObject& Picture, TStream& Stream, const std::function<void()>& Load) {
  Outcome o;
  try {
    Load();
  } catch (const Exception& e) {
    o.Error = e.ClassName() + ": " + e.Message();
  }
  // Taken before the early return, so that failed loads are also compared by where they stopped.
  o.Position = Stream.Position();
  // After a failure the picture is not examined and the remaining fields keep their defaults,
  // which makes two failures equal when error and position agree.
  if (!o.Error.empty()) return o;
  for (int i = 0; i < Picture.Chunks().Count(); ++i) o.Chunks.push_back(Picture.Chunks().Item(i).Name());
  o.Width = Picture.Width();
  o.Height = Picture.Height();
  o.Mode = Picture.TransparencyMode();
  TBitmap drawn;
  drawn.Assign(&Picture);
  o.Rgb = RgbOf(drawn);
  o.Alpha = Picture.Header()->AlphaPlane();
  o.LowBytes = Picture.Header()->LowBytePlane();
  return o;
}

Outcome FromMemory(const Bytes& File) {
  TSpanStream stream(File);
  TPNGObject picture;
  return Describe(picture, stream, [&] { picture.LoadFromStream(stream); });
}

Outcome FromDisk(const Bytes& File) {
  TempDir dir;
  TMemoryStream(File).SaveToFile(dir.File("p.png"));
  // The stream is declared after dir and so is destroyed before it, which closes the file before
  // the directory object goes.
  TFileStream stream(dir.File("p.png"), fmOpenRead);
  TPNGObject picture;
  return Describe(picture, stream, [&] { picture.LoadPixelsFromStream(stream); });
}

// Filter type 0 rows of a Width x Height picture of Bytes bytes per pixel.
Bytes Rows(int Width, int Height, int PixelBytes) {
  Bytes raw;
  for (int y = 0; y < Height; ++y) {
    raw.push_back(0);
    // The values wrap at 256, so byte 7 of the first row is 259 - 256 = 3. The y term makes
    // neighbouring rows differ, and a row put in the wrong place shows.
    for (int i = 0; i < Width * PixelBytes; ++i) raw.push_back(static_cast<uint8_t>(i * 37 + y * 11));
  }
  return raw;
}

// Drop must not exceed the file's size, or the unsigned subtraction wraps round. A value of 12
// removes exactly an empty end chunk: length, type and CRC of four bytes each.
Bytes Truncated(Bytes File, size_t Drop) {
  File.resize(File.size() - Drop);
  return File;
}

Bytes WithTail(Bytes File, const Bytes& Tail) {
  File.insert(File.end(), Tail.begin(), Tail.end());
  return File;
}

// The gAMA chunk stores gamma times 100000 in four bytes, high byte first, so 100000 stands for
// 1.0.
Bytes Gamma(uint32_t Value) {
  Bytes d;
  PutBE32(d, Value);
  return d;
}

// Good files of every decoding branch, and damage the shared table leaves out.
std::vector<std::pair<std::string, Bytes>> Files() {
  Bytes rgbRows = RgbRows();
  // One row is 13 bytes, a filter byte and four pixels of three bytes.
  Bytes lastRowMissing(rgbRows.begin(), rgbRows.end() - 13);
  Bytes lateCrc = PngBuilder().Header(4, 3, 8, 2).Data(RgbRows(), 3).End().Get();
  // The signature takes 8 bytes, the whole IHDR chunk 25, the IDAT length and type 8, and the
  // chunk's data 3, so byte 44 is the first of its CRC. The 3 has to follow the piece size passed
  // to Data above.
  lateCrc[8 + 25 + 8 + 3] ^= 1;  // the CRC of the first of several IDAT chunks
  // The hand-written tails announce more than they hold: {0, 0, 4, 0} promises 1024 bytes and two
  // follow.
  return {
      {"rgb", SmallRgbPng()},
      {"rgb in one-byte chunks", PngBuilder().Header(4, 3, 8, 2).Data(RgbRows(), 1).End().Get()},
      {"rgb with gamma", PngBuilder().Header(4, 3, 8, 2).Chunk("gAMA", Gamma(100000)).Data(RgbRows()).End().Get()},
      {"grey interlaced", PngBuilder().Header(3, 3, 8, 0, 1).Data({0, 10, 0, 30, 0, 70, 90, 0, 20, 0, 80, 0, 40, 50, 60}).End().Get()},
      {"grey 2-bit", PngBuilder().Header(4, 1, 2, 0).Data({0, 0x1B}).End().Get()},
      {"grey 16-bit with alpha", PngBuilder().Header(3, 2, 16, 4).Data(Rows(3, 2, 4)).End().Get()},
      {"rgba 16-bit", PngBuilder().Header(5, 4, 16, 6).Data(Rows(5, 4, 8)).End().Get()},
      {"rgb interlaced", PngBuilder().Header(1, 2, 8, 2, 1).Data({0, 1, 2, 3, 0, 4, 5, 6}).End().Get()},
      {"palette with colour key",
       PngBuilder().Header(3, 1, 8, 3).Chunk("PLTE", {255, 0, 0, 0, 9, 9}).Chunk("tRNS", {0}).Data({0, 0, 1, 1}).End().Get()},
      {"palette 4-bit with alpha",
       PngBuilder().Header(3, 1, 4, 3).Chunk("PLTE", {1, 2, 3, 4, 5, 6}).Chunk("tRNS", {128, 7}).Data({0, 0x01, 0x10}).End().Get()},
      {"rgb key", PngBuilder().Header(4, 3, 8, 2).Chunk("tRNS", {0, 0, 0, 100, 0, 7}).Data(RgbRows()).End().Get()},
      {"ancillary and text chunks",
       PngBuilder().Header(4, 3, 8, 2).Chunk("cHRM", Bytes(32, 1)).Chunk("abcd", {1, 2, 3})
           .Chunk("tEXt", {'T', 0, 'h', 'i'}).Chunk("tIME", Bytes(7, 1)).Chunk("pHYs", Bytes(9, 2)).Data(RgbRows()).End().Get()},
      {"zlib ending early", PngBuilder().Header(4, 3, 8, 2).Data(lastRowMissing).End().Get()},
      {"bytes after the end chunk", WithTail(SmallRgbPng(), {'t', 'a', 'i', 'l'})},
      {"no end chunk", Truncated(SmallRgbPng(), 12)},
      {"colour chunk running past the end",
       WithTail(PngBuilder().Header(4, 3, 8, 2).Data(RgbRows()).Get(), {0, 0, 4, 0, 'c', 'H', 'R', 'M', 1, 2})},
      {"image data longer than the file",
       WithTail(PngBuilder().Header(4, 3, 8, 2).Get(), {0, 1, 0, 0, 'I', 'D', 'A', 'T', 0x78, 0x9C})},
      {"ancillary chunk longer than the file", WithTail(PngBuilder().Header(4, 3, 8, 2).Get(), {0, 0, 0, 40, 'a', 'b', 'c', 'd', 1})},
      {"bad CRC on the first image chunk", lateCrc},
  };
}

TEST(PngPixelLoad, FileOnDiskReadsAsTheWholeFileInMemory) {
  for (const auto& [name, file] : Files()) {
    SCOPED_TRACE(name);
    // This may be an error as well as a picture; the test asks only that both roads agree.
    const Outcome memory = FromMemory(file);
    EXPECT_EQ(FromDisk(file), memory);
  }
}

TEST(PngPixelLoad, EveryCutOfAFileFailsAlike) {
  const Bytes files[] = {PngBuilder().Header(4, 3, 8, 2).Chunk("tEXt", {'k', 0, 'v'}).Data(RgbRows(), 7).End().Get(),
                         PngBuilder().Header(3, 1, 8, 3).Chunk("PLTE", {1, 2, 3, 4, 5, 6}).Data({0, 0, 1, 0}).End().Get()};
  // The two files together put cuts inside text, palette, image and end chunks, and n = 0 gives an
  // empty file.
  for (const Bytes& whole : files)
    for (size_t n = 0; n < whole.size(); ++n) {
      const Bytes cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n));
      const Outcome memory = FromMemory(cut);
      // Every proper prefix has to fail, even one that lacks only the last CRC byte, so that two
      // wrongly accepted files cannot pass as equal.
      ASSERT_FALSE(memory.Error.empty()) << n;
      ASSERT_EQ(FromDisk(cut), memory) << n << " bytes";
    }
}

class PngPixelLoadFailure : public ::testing::TestWithParam<PngFailureCase> {};

TEST_P(PngPixelLoadFailure, RaisesTheSameError) {
  const Bytes file = GetParam().Make();
  const Outcome disk = FromDisk(file);
  // Agreement alone would also hold if both roads failed in the same wrong way, so the class is
  // checked against the table.
  EXPECT_TRUE(disk.Error.starts_with(GetParam().Class)) << disk.Error;
  EXPECT_EQ(disk, FromMemory(file));
}

INSTANTIATE_TEST_SUITE_P(Png, PngPixelLoadFailure, ::testing::ValuesIn(kPngFailures),
                         [](const auto& i) { return i.param.Name; });

TEST(PngPixelLoad, KeepsNoFileBytes) {
  const Bytes file = SmallRgbPng();
  TPNGObject picture;
  TSpanStream whole(file);
  picture.LoadFromStream(whole);
  TMemoryStream saved;
  picture.SaveToStream(saved);
  // Proves that the first load kept the file; without this, the empty save at the end could simply
  // mean that nothing is ever kept.
  ASSERT_EQ(saved.Data(), file);
  // Read again the pixel way, the same object lets go of the bytes the first read kept.
  TSpanStream again(file);
  picture.LoadPixelsFromStream(again);
  EXPECT_EQ(picture.Width(), 4);
  TMemoryStream none;
  picture.SaveToStream(none);
  // Saving after a pixel load writes nothing and raises no error.
  EXPECT_TRUE(none.Data().empty());
}

}  // namespace
}  // namespace colvarin::test
