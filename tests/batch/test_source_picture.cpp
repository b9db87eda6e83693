// The source bitmap of a picture the caller gives up is the one a copy gives: same
// pixels, format and transparency, whatever the picture's class.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "batch/SourcePicture.h"
#include "gif/GIFImage.h"
#include "platform/JPEGImage.h"
#include "platform/Picture.h"
#include "readers/PcxImage.h"
#include "readers/PngObject.h"
#include "readers/ReaderTestUtil.h"

namespace colvarin {
namespace {

std::string Fixture(const std::string& Name) { return std::string(COLVARIN_FIXTURES) + "/formats/" + Name; }

// The caller names the class, so the file is read by that class and not by one chosen from its
// extension. The result is held as a TGraphic, which leaves SourceBitmapOf to find out what it was
// given.
template <class T>
std::unique_ptr<TGraphic> Loaded(const std::string& Name) {
  auto picture = std::make_unique<T>();
  picture->LoadFromFile(Fixture(Name));
  return picture;
}

// An 8-bit bitmap with a palette, marked transparent by a fixed colour.
std::unique_ptr<TGraphic> TransparentIndexed() {
  // The bitmap has no pixels until its palette is in place; the size is set afterwards.
  auto bitmap = std::make_unique<TBitmap>(0, 0, pf8bit);
  const TPalette palette(std::vector<TPaletteEntry>{{255, 0, 0, 0}, {0, 0, 255, 0}, {9, 9, 9, 0}});
  bitmap->SetPalette(&palette);
  bitmap->SetSize(5, 3);
  // The indexes run diagonally and stay within the three palette entries: row 0 is 0 1 2 0 1, row
  // 1 is 1 2 0 1 2. Entry 1 is the blue made transparent below.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) bitmap->ScanLine(y)[x] = static_cast<uint8_t>((x + y) % 3);
  bitmap->SetTransparentMode(tmFixed);
  bitmap->SetTransparentColor(RGB(0, 0, 255));
  bitmap->SetTransparent(true);
  return bitmap;
}

TEST(SourceBitmap, TakenPictureGivesTheCopysPixels) {
  struct Case {
    const char* Name;
    // A function and not a loaded picture, because each case needs two equal pictures: one to keep
    // and one to give up.
    std::function<std::unique_ptr<TGraphic>()> Load;
  };
  const Case cases[] = {
      {"jpeg", [] { return Loaded<TJPEGImage>("sample.jpg"); }},
      {"bmp", [] { return Loaded<TBitmap>("sample.bmp"); }},
      {"png", [] { return Loaded<TPNGObject>("sample.png"); }},
      {"gif", [] { return Loaded<TGIFImage>("sample.gif"); }},
      {"pcx", [] { return Loaded<TPCXImage>("sample.pcx"); }},
      {"transparent 8-bit bitmap", TransparentIndexed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TGraphic> kept = c.Load();
    const std::unique_ptr<TBitmap> copied = SourceBitmapOf(*kept);
    // The temporary pointer selects the overload that takes ownership, while the line above passes
    // a reference and leaves its picture with the caller.
    const std::unique_ptr<TBitmap> taken = SourceBitmapOf(c.Load());
    // Two empty bitmaps would pass the comparisons of size and pixels, so a picture that loaded as
    // nothing has to stop the test here.
    ASSERT_GT(copied->Width(), 0);
    EXPECT_EQ(taken->PixelFormat(), pf24bit);
    EXPECT_EQ(taken->Width(), copied->Width());
    EXPECT_EQ(taken->Height(), copied->Height());
    EXPECT_EQ(taken->Transparent(), copied->Transparent());
    EXPECT_EQ(taken->TransparentColor(), copied->TransparentColor());
    EXPECT_TRUE(std::ranges::equal(taken->Bits(), copied->Bits()));
  }
}

TEST(SourceBitmap, JpegThatGaveItsRowsAwayIsEmpty) {
  TJPEGImage jpeg;
  jpeg.LoadFromFile(Fixture("sample.jpg"));
  // The width must be read before the release, which leaves the JPEG with a width of 0.
  const int width = jpeg.Width();
  const TBitmap rows = jpeg.ReleaseBitmap();
  EXPECT_EQ(rows.Width(), width);
  EXPECT_EQ(rows.PixelFormat(), pf24bit);
  EXPECT_TRUE(jpeg.Empty());
  EXPECT_EQ(jpeg.Width(), 0);
  // The bitmap can still be asked for after the release and reports 24 bits.
  EXPECT_EQ(jpeg.Bitmap().PixelFormat(), pf24bit);
}

// The picture container's reading, the road LoadSourceBitmap takes for any other class.
std::unique_ptr<TBitmap> ThroughPicture(const std::string& FileName) {
  TPicture picture;
  picture.LoadFromFile(FileName);
  return SourceBitmapOf(picture.ReleaseGraphic());
}

// Turns the outcome of a load into one string, so that two loads can be compared by exception
// class and message at once. Only Exception is caught; anything else escapes and fails the test.
std::string ErrorOf(const std::function<void()>& Load) {
  try {
    Load();
  } catch (const Exception& e) {
    return e.ClassName() + ": " + e.Message();
  }
  return "no error";
}

TEST(SourceBitmap, PngFileGivesWhatThePictureContainerReads) {
  using test::Bytes;
  using test::PngBuilder;
  // ThroughPicture finds the PNG class through this registration, which is undone at the end
  // because the registry is shared by the whole process.
  TPicture::RegisterFileFormat("png", "PNG", GraphicClassOf<TPNGObject>("TPNGObject"));
  const test::TempDir dir;
  // Two rows of 7 bytes: a filter byte of 0, then two pixels of three bytes each.
  Bytes rgb{0, 10, 20, 30, 40, 50, 60, 0, 70, 80, 90, 100, 110, 120};
  const Bytes opaque = PngBuilder().Header(2, 2, 8, 2).Data(rgb).End().Get();
  // The tRNS chunk gives each channel 16 bits, so the key is the colour 40, 50, 60, the second
  // pixel of the first row. It has to precede the image data.
  const Bytes keyed = PngBuilder().Header(2, 2, 8, 2).Chunk("tRNS", {0, 40, 0, 50, 0, 60}).Data(rgb).End().Get();
  struct Case {
    const char* Name;
    Bytes File;
  };
  const Case cases[] = {
      {"palette", ReadFileBytes(Fixture("sample.png"))},
      {"opaque rgb", opaque},
      {"rgb with a colour key", keyed},
      {"cut short", Bytes(opaque.begin(), opaque.end() - 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = dir.File(std::string(c.Name) + ".png");
    TMemoryStream(c.File).SaveToFile(file);
    std::unique_ptr<TBitmap> expected, loaded;
    const std::string error = ErrorOf([&] { expected = ThroughPicture(file); });
    EXPECT_EQ(ErrorOf([&] { loaded = LoadSourceBitmap(file); }), error);
    // When the container fails too, the equal error strings are the whole result and there are no
    // pixels to compare.
    if (!expected) continue;
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->PixelFormat(), pf24bit);
    EXPECT_EQ(loaded->Width(), expected->Width());
    EXPECT_EQ(loaded->Height(), expected->Height());
    EXPECT_TRUE(std::ranges::equal(loaded->Bits(), expected->Bits()));
  }
  TPicture::UnregisterGraphicClass("TPNGObject");
}

}  // namespace
}  // namespace colvarin
