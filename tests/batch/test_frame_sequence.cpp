// Animations made from sequences of pictures: frames in order with their delays and
// looping, only what changed written, still pixels untouched under dither, pictures of
// other sizes, damaged pictures, and the colour table the frames share.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "batch/FrameCoding.h"
#include "batch/SharedColours.h"
#include "batch/FrameSequence.h"
#include "gif/GIFExtensions.h"
#include "platform/Exceptions.h"
#include "support/TestSupport.h"

namespace colvarin {
namespace {

using TPaint = std::function<TColor(int X, int Y)>;

std::unique_ptr<TBitmap> Picture(int Width, int Height, const TPaint& Paint) {
  auto b = std::make_unique<TBitmap>(Width, Height, pf24bit);
  for (int y = 0; y < Height; ++y) {
    uint8_t* p = b->ScanLine(y);
    for (int x = 0; x < Width; ++x, p += 3) {
      const TColor c = Paint(x, y);
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  }
  return b;
}

std::unique_ptr<TBitmap> Copy(const TBitmap& B) {
  auto c = std::make_unique<TBitmap>(B.Width(), B.Height(), pf24bit);
  std::copy(B.Bits().begin(), B.Bits().end(), c->Bits().begin());
  return c;
}

// Pictures held in memory; the one at FailAt does not read.
class TMemoryFrames : public TFrameSource {
public:
  std::vector<std::unique_ptr<TBitmap>> Pictures;
  int FailAt = -1;
  std::optional<TFrameTask> Next() override {
    if (Next_ >= Pictures.size()) return std::nullopt;
    const size_t i = Next_++;
    return TFrameTask{"picture " + std::to_string(i), [this, i]() -> std::unique_ptr<TBitmap> {
                        if (static_cast<int>(i) == FailAt) throw EInvalidGraphic("damaged");
                        return Copy(*Pictures[i]);
                      }};
  }

private:
  size_t Next_ = 0;
};

std::unique_ptr<TGIFImage> Animation(TFrameSource& Source, const TAnimationSettings& Settings,
                                     std::vector<uint8_t>* Bytes = nullptr, const TAnimationEvents& Events = {}) {
  TMemoryStream stream;
  WriteAnimation(Source, Settings, stream, Events);
  if (Bytes) *Bytes = stream.Data();
  stream.SetPosition(0);
  auto gif = std::make_unique<TGIFImage>();
  gif->LoadFromStream(stream);
  return gif;
}

// What the GIF's screen shows after each frame.
std::vector<std::unique_ptr<TBitmap>> Shown(TGIFImage& GIF) {
  auto copy = std::make_unique<TGIFImage>();
  copy->Assign(&GIF);
  TGIFFrames frames(std::move(copy), "out");
  std::vector<std::unique_ptr<TBitmap>> shown;
  while (std::optional<TFrameTask> task = frames.Next()) shown.push_back(task->Load());
  return shown;
}

bool SamePixels(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int y = 0; y < A.Height(); ++y)
    if (!std::equal(A.ScanLine(y), A.ScanLine(y) + A.Width() * 3, B.ScanLine(y))) return false;
  return true;
}

int LoopCount(const TGIFImage& GIF) {
  const TGIFExtensionList& e = GIF.Images().SubImage(0)->Extensions();
  for (int i = 0; i < e.Count(); ++i)
    if (const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(e.Extension(i))) return loop->LoopCount;
  return -1;
}

// A 5 x 5 square of red at (X, Y) on a blue and white check.
TPaint Square(int X, int Y) {
  return [X, Y](int x, int y) {
    if (x >= X && x < X + 5 && y >= Y && y < Y + 5) return RGB(220, 30, 30);
    return ((x / 4 + y / 4) & 1) ? RGB(40, 60, 200) : RGB(255, 255, 255);
  };
}

TEST(FrameSequence, FramesComeInOrderWithTheirDelaysAndLoopingAndOnlyWhatChanged) {
  TMemoryFrames source;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {6, 3}, {6, 3}, {20, 12}})
    source.Pictures.push_back(Picture(32, 20, Square(x, y)));
  TAnimationSettings settings;
  settings.DelayHundredths = 7;
  settings.LoopCount = 3;
  settings.Workers = 4;
  std::vector<uint8_t> bytes;
  const auto gif = Animation(source, settings, &bytes);
  ASSERT_EQ(gif->Images().Count(), 4);
  EXPECT_EQ(gif->Width(), 32);
  EXPECT_EQ(gif->Height(), 20);
  EXPECT_EQ(LoopCount(*gif), 3);
  const auto shown = Shown(*gif);
  for (int i = 0; i < 4; ++i) {
    const TGIFSubImage& frame = *gif->Images().SubImage(i);
    ASSERT_NE(frame.ControlBlock(), nullptr);
    EXPECT_EQ(frame.ControlBlock()->DelayHundredths(), 7) << i;
    EXPECT_EQ(frame.ControlBlock()->Disposal(), dsKeep) << i;
    // Few colours: every frame is exact, on the one table in front of them.
    EXPECT_EQ(frame.LocalMap().Count(), 0) << i;
    EXPECT_TRUE(SamePixels(*shown[size_t(i)], *source.Pictures[size_t(i)])) << i;
  }
  EXPECT_GT(gif->GlobalColorMap().Count(), 0);
  // The second frame covers the two squares' places, the third (no change) one pixel.
  EXPECT_EQ(gif->Images().SubImage(1)->BoundsRect(), (TRect{0, 0, 11, 8}));
  EXPECT_EQ(gif->Images().SubImage(2)->BoundsRect(), (TRect{0, 0, 1, 1}));
  EXPECT_TRUE(gif->Images().SubImage(2)->Transparent());
  EXPECT_EQ(gif->Images().SubImage(3)->BoundsRect(), (TRect{6, 3, 25, 17}));

  // However many pictures are worked on at once, the bytes are the same.
  TMemoryFrames again;
  for (const auto& p : source.Pictures) again.Pictures.push_back(Copy(*p));
  settings.Workers = 1;
  std::vector<uint8_t> serial;
  Animation(again, settings, &serial);
  EXPECT_EQ(serial, bytes);
}

TEST(FrameSequence, StillPixelsShowWhatTheyShowedThroughADitheredFrame) {
  // Grain of far more than 256 colours: each frame gets its own palette and dither.
  auto grain = [](int x, int y) { return RGB(uint8_t(x * 4 + (y * 7 % 13)), uint8_t(y * 5 + (x * 11 % 17)), uint8_t((x * y) % 251)); };
  TMemoryFrames source;
  source.Pictures.push_back(Picture(64, 48, grain));
  // A ring of new colours around a part that stays: the still pixels inside the
  // changed rectangle must stay as they were shown, not be dithered again.
  source.Pictures.push_back(Picture(64, 48, [&](int x, int y) {
    const bool ring = x >= 10 && x < 54 && y >= 6 && y < 42 && !(x >= 14 && x < 50 && y >= 10 && y < 38);
    return ring ? RGB(uint8_t(x * 9), 250, uint8_t(y * 6)) : grain(x, y);
  }));
  TAnimationSettings settings;
  settings.Conversion.DitherKind = dkFloydSteinberg;
  const auto gif = Animation(source, settings);
  ASSERT_EQ(gif->Images().Count(), 2);
  const TGIFSubImage& second = *gif->Images().SubImage(1);
  EXPECT_EQ(second.BoundsRect(), (TRect{10, 6, 54, 42}));
  EXPECT_GT(second.LocalMap().Count(), 0);
  ASSERT_TRUE(second.Transparent());
  const auto shown = Shown(*gif);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool ring = x >= 10 && x < 54 && y >= 6 && y < 42 && !(x >= 14 && x < 50 && y >= 10 && y < 38);
      if (ring) continue;
      ASSERT_EQ(shown[1]->Pixel(x, y), shown[0]->Pixel(x, y)) << x << "," << y;
      if (x >= 10 && x < 54 && y >= 6 && y < 42) {
        ASSERT_EQ(second.PixelData()[size_t((y - 6) * 44 + x - 10)], second.TransparentIndex()) << x << "," << y;
      }
    }
}

TEST(FrameSequence, PicturesOfOtherSizesArePlacedAtTheTopLeftAndCropped) {
  TMemoryFrames source;
  source.Pictures.push_back(Picture(20, 10, [](int, int) { return RGB(0, 0, 0); }));
  source.Pictures.push_back(Picture(30, 5, [](int x, int) { return x < 20 ? RGB(0, 200, 0) : RGB(200, 0, 0); }));
  source.Pictures.push_back(Picture(8, 12, [](int, int) { return RGB(0, 0, 200); }));
  std::vector<std::string> notices;
  TAnimationEvents events;
  events.Notice = [&](const std::string& Text) { notices.push_back(Text); };
  const auto gif = Animation(source, {}, nullptr, events);
  ASSERT_EQ(gif->Images().Count(), 3);
  EXPECT_EQ(gif->Width(), 20);
  EXPECT_EQ(gif->Height(), 10);
  const auto shown = Shown(*gif);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      // The wide picture's red part is cropped; below it the screen is white.
      EXPECT_EQ(shown[1]->Pixel(x, y), y < 5 ? RGB(0, 200, 0) : RGB(255, 255, 255)) << x << "," << y;
      EXPECT_EQ(shown[2]->Pixel(x, y), x < 8 ? RGB(0, 0, 200) : RGB(255, 255, 255)) << x << "," << y;
    }
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("picture 1 is 30 x 5, not 20 x 10"), std::string::npos) << notices[0];
}

TEST(FrameSequence, ADamagedPictureEndsTheRunAndNothingIsWritten) {
  for (int failAt : {0, 2}) {
    TMemoryFrames source;
    for (int i = 0; i < 5; ++i) source.Pictures.push_back(Picture(16, 16, Square(i * 2, i)));
    source.FailAt = failAt;
    test::TempDir dir;
    const std::string out = dir.File("out.gif");
    test::WriteBytes(out, {'o', 'l', 'd'});
    TAnimationSettings settings;
    settings.Workers = 3;
    try {
      SaveAnimation(source, settings, out);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "picture " + std::to_string(failAt) + ": damaged");
    }
    EXPECT_EQ(test::ReadBytes(out), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a file was left behind";
  }
  TMemoryFrames none;
  TMemoryStream stream;
  EXPECT_THROW(WriteAnimation(none, {}, stream), EInvalidGraphic);
}

TFrameCodes ExactCodes(std::vector<TGIFColor> Colours, std::vector<uint8_t> Indices, int Transparent = -1) {
  TFrameCodes codes;
  codes.Bounds = {0, 0, static_cast<int>(Indices.size()), 1};
  codes.Colours = std::move(Colours);
  codes.Indices = std::move(Indices);
  codes.Transparent = Transparent;
  codes.Exact = true;
  return codes;
}

TEST(FrameSequence, TheSharedTableTakesNewColoursWhileItHasRoomThenTheNearestWithinTheBound) {
  TFrameCodes first = ExactCodes({{0, 0, 0}, {250, 250, 250}}, {0, 1, 1});
  std::optional<TSharedColours> shared = TSharedColours::StartFrom(first);
  ASSERT_TRUE(shared);
  ASSERT_EQ(shared->Colours().size(), 128u);
  EXPECT_TRUE(first.Colours.empty());

  // A known colour, a new one and still pixels.
  TFrameCodes next = ExactCodes({{250, 250, 250}, {10, 20, 30}, {}}, {2, 0, 1, 2}, 2);
  ASSERT_TRUE(shared->Take(next, 2.0));
  EXPECT_EQ(next.Transparent, 127);
  EXPECT_EQ(next.Indices[0], 127);
  EXPECT_EQ(next.Indices[3], 127);
  EXPECT_EQ(shared->Colours()[next.Indices[1]], (TGIFColor{250, 250, 250}));
  EXPECT_EQ(shared->Colours()[next.Indices[2]], (TGIFColor{10, 20, 30}));
  EXPECT_EQ(next.Indices[2], 2) << "a new colour takes the next free entry";

  // Fill the table, then two colours that find no room: one a step from a colour in
  // the table is taken, the other far from every colour makes the frame keep its own.
  std::vector<TGIFColor> many;
  std::vector<uint8_t> indices;
  for (int i = 0; i < 124; ++i) {
    many.push_back({uint8_t(100 + i), 0, uint8_t(i)});
    indices.push_back(uint8_t(i));
  }
  TFrameCodes filling = ExactCodes(many, indices);
  ASSERT_TRUE(shared->Take(filling, 2.0));
  const std::vector<TGIFColor> full = shared->Colours();
  TFrameCodes near = ExactCodes({{101, 1, 1}}, {0, 0});
  ASSERT_TRUE(shared->Take(near, 2.0));
  EXPECT_EQ(shared->Colours()[near.Indices[0]], (TGIFColor{101, 0, 1}));
  TFrameCodes far = ExactCodes({{0, 255, 0}}, {0});
  EXPECT_FALSE(shared->Take(far, 2.0));
  EXPECT_EQ(far.Colours.size(), 1u);
  EXPECT_EQ(shared->Colours(), full);

  // A first frame of 256 colours leaves no entry for still pixels: no shared table.
  std::vector<TGIFColor> all(256);
  for (int i = 0; i < 256; ++i) all[size_t(i)] = {uint8_t(i), 0, 0};
  TFrameCodes crowded = ExactCodes(all, {0});
  EXPECT_FALSE(TSharedColours::StartFrom(crowded));
}

TEST(FrameSequence, FrameRatesBecomeDelays) {
  for (const auto& [fps, delay] : std::vector<std::pair<int, int>>{{10, 10}, {25, 4}, {30, 3}, {3, 33}, {7, 14}, {100, 1}})
    EXPECT_EQ(DelayForFrameRate(fps), delay) << fps;
}

}  // namespace
}  // namespace colvarin
