// Dither engines: column order, error arithmetic at its edges, and agreement
// with plain mapping when there is no error to spread.
#include <gtest/gtest.h>

#include <deque>

#include "gif/ColorLookup.h"
#include "gif/Dither.h"

namespace colvarin {
namespace {

// A kind added here also runs through the order, palette and row-against-pixel tests below.
constexpr TDitherKind kAllKinds[] = {dkNearest, dkFloydSteinberg, dkStucki, dkSierra,
                                     dkJarvisJudiceNinke, dkStevensonArce, dkBurkes};

// Records what it is asked and answers with the input minus the next scripted
// error (the same on every channel), or with the input when the script is done.
class TScriptedLookup : public TColorLookup {
public:
  // Without a script the answer equals the input, so the engine has no error to spread.
  explicit TScriptedLookup(std::deque<int> Errors = {}) : TColorLookup(256), Errors_(std::move(Errors)) {}
  // A positive scripted error makes the answer darker than the input and leaves the engine a
  // positive remainder to pass on: input 250 with error 45 answers 205. The difference must stay
  // within 0 to 255, or the cast wraps and the engine sees another error than the scripted one.
  uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override {
    // Red can stand for the three channels because the rows are grey. It is the value after the
    // carried error and the clamping.
    Inputs.push_back(Red);
    int error = 0;
    if (!Errors_.empty()) {
      error = Errors_.front();
      Errors_.pop_front();
    }
    R = static_cast<uint8_t>(Red - error);
    G = static_cast<uint8_t>(Green - error);
    B = static_cast<uint8_t>(Blue - error);
    // The input doubles as the index, so an output row shows which pixel value reached which
    // column.
    return Red;
  }
  std::vector<int> Inputs;

private:
  std::deque<int> Errors_;
};

std::vector<uint8_t> GreyRow(std::initializer_list<int> Values) {
  std::vector<uint8_t> row;
  for (int v : Values) row.insert(row.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)});
  return row;
}

TEST(DitherEngine, RowsRunInSerpentineOrder) {
  for (TDitherKind kind : kAllKinds) {
    TScriptedLookup lookup;
    auto engine = CreateDitherEngine(kind, 3, lookup);
    const std::vector<uint8_t> rows[] = {GreyRow({10, 11, 12}), GreyRow({20, 21, 22}), GreyRow({30, 31, 32})};
    std::vector<uint8_t> out(3);
    for (int y = 0; y < 3; ++y) {
      engine->DitherRow(rows[y].data(), out.data());
      // Column x receives the result of column x's pixel.
      EXPECT_EQ(out, (std::vector<uint8_t>{rows[y][0], rows[y][3], rows[y][6]})) << int(kind);
    }
    // DitherRow turns the direction itself: the second row is asked for from right to left, though
    // its results still land in their own columns.
    EXPECT_EQ(lookup.Inputs, (std::vector<int>{10, 11, 12, 22, 21, 20, 30, 31, 32})) << int(kind);
  }
}

TEST(DitherEngine, PixelByPixelFollowsCurrentX) {
  TScriptedLookup lookup;
  TDitherEngine engine(1, lookup);
  uint8_t r, g, b;
  for (int y = 0; y < 4; ++y) {
    // With one column both directions start at 0, so Step is what tells them apart.
    EXPECT_EQ(engine.CurrentX(), 0);
    EXPECT_EQ(engine.Step(), y % 2 == 0 ? 1 : -1);
    engine.DitherPixel(5, 5, 5, r, g, b);
    engine.EndRow();
  }
  TDitherEngine wide(4, lookup);
  // Ending a row before any pixel still turns the direction, so the next row starts at column 3
  // and runs left.
  wide.EndRow();
  EXPECT_EQ(wide.CurrentX(), 3);
  wide.DitherPixel(1, 1, 1, r, g, b);
  EXPECT_EQ(wide.CurrentX(), 2);
  wide.AdvanceX();
  EXPECT_EQ(wide.CurrentX(), 1);
}

TEST(FloydSteinberg, ClampsBeforeTheErrorIsTaken) {
  // Pixel 0: error 45, 7 x 45 = 315 sixteenths ahead, (315 + 8) div 16 = 20.
  // Pixel 1: 250 + 20 = 270 is mapped as 255; its error 50 (not 65) gives (350 + 8) div 16 = 22 ahead.
  TScriptedLookup lookup({45, 50});
  TFloydSteinbergDitherer engine(3, lookup);
  const std::vector<uint8_t> row = GreyRow({250, 250, 0});
  std::vector<uint8_t> out(3);
  engine.DitherRow(row.data(), out.data());
  // An error of 65 for pixel 1 would give (455 + 8) div 16 = 28 as the last input.
  EXPECT_EQ(lookup.Inputs, (std::vector<int>{250, 255, 22}));
}

TEST(FloydSteinberg, CarriedSumsRoundTowardZero) {
  struct Case { int E0, E1, Expected; };
  // The row below column 0 gets 5 x E0 + 3 x E1 sixteenths: -9 adds (-9 + 8) div 16 = 0, -24 adds -1.
  for (const Case& c : {Case{-3, 2, 100}, Case{-6, 2, 99}}) {
    // The second row starts at column 1. Its zero error adds nothing to column 0, so the fourth
    // input holds just the sum carried down from the first row.
    TScriptedLookup lookup({c.E0, c.E1, 0, 0});
    TFloydSteinbergDitherer engine(2, lookup);
    const std::vector<uint8_t> row = GreyRow({100, 100});
    std::vector<uint8_t> out(2);
    engine.DitherRow(row.data(), out.data());
    engine.DitherRow(row.data(), out.data());
    ASSERT_EQ(lookup.Inputs.size(), 4u);
    // Rounding down would turn -1 div 16 into -1 and give 99 in the first case too.
    EXPECT_EQ(lookup.Inputs[3], c.Expected) << c.E0 << ", " << c.E1;
  }
}

TEST(DitherEngine, PaletteColoursGiveTheNearestIndexesWithEveryEngine) {
  const TPalette palette(std::vector<TPaletteEntry>{
      {0, 0, 0, 0}, {255, 255, 255, 0}, {200, 30, 40, 0}, {10, 180, 90, 0}, {60, 60, 250, 0}, {128, 128, 128, 0}});
  const int width = 13, height = 9;
  std::vector<uint8_t> picture(static_cast<size_t>(width * height * 3));
  uint32_t seed = 7;
  // Each pixel is an exact palette colour, so its error is zero and the spreading engines must
  // agree with plain mapping. The fixed seed repeats the picture on each run.
  for (int i = 0; i < width * height; ++i) {
    seed = seed * 1103515245 + 12345;
    const TPaletteEntry& e = palette[static_cast<int>((seed >> 16) % 6)];
    picture[i * 3] = e.peBlue;
    picture[i * 3 + 1] = e.peGreen;
    picture[i * 3 + 2] = e.peRed;
  }
  auto run = [&](TDitherKind Kind, TColorLookup& Lookup) {
    // A new engine per run starts without carried errors and in the left-to-right direction.
    auto engine = CreateDitherEngine(Kind, width, Lookup);
    std::vector<uint8_t> out(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) engine->DitherRow(&picture[static_cast<size_t>(y * width * 3)], &out[static_cast<size_t>(y * width)]);
    return out;
  };
  TFastColorLookup nearest(&palette);
  const std::vector<uint8_t> expected = run(dkNearest, nearest);
  for (TDitherKind kind : kAllKinds) {
    TFastColorLookup lookup(&palette);
    EXPECT_EQ(run(kind, lookup), expected) << int(kind);
  }
}

TEST(DitherEngine, PixelByPixelGivesTheSameIndexesAsWholeRows) {
  // The frame rendering feeds the engines one pixel at a time; the errors must
  // land where the row loop puts them.
  const int width = 11, height = 7;
  std::vector<uint8_t> picture(static_cast<size_t>(width * height * 3));
  uint32_t seed = 99;
  for (uint8_t& v : picture) {
    seed = seed * 1103515245 + 12345;
    v = static_cast<uint8_t>(seed >> 16);
  }
  for (TDitherKind kind : kAllKinds) {
    // Separate lookups keep the two engines from sharing state.
    TNetscapeColorLookup rowLookup, pixelLookup;
    auto rows = CreateDitherEngine(kind, width, rowLookup);
    auto pixels = CreateDitherEngine(kind, width, pixelLookup);
    std::vector<uint8_t> byRow(static_cast<size_t>(width)), byPixel(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
      const uint8_t* src = &picture[static_cast<size_t>(y * width * 3)];
      rows->DitherRow(src, byRow.data());
      uint8_t r, g, b;
      // The position leaves the row at width when running right and at -1 when running left, so
      // both ends are tested. The column is read before DitherPixel, which moves it on.
      while (pixels->CurrentX() >= 0 && pixels->CurrentX() < width) {
        const int x = pixels->CurrentX();
        const uint8_t* p = src + 3 * x;
        byPixel[static_cast<size_t>(x)] = pixels->DitherPixel(p[2], p[1], p[0], r, g, b);
      }
      // DitherRow ends its own row; pixel by pixel the caller has to, or the position stays
      // outside the picture.
      pixels->EndRow();
      EXPECT_EQ(byPixel, byRow) << "dither " << int(kind) << ", row " << y;
    }
  }
}

TEST(FloydSteinberg, MonochromeGreyShareFollowsTheLevel) {
  for (int level : {32, 64, 128, 192, 224}) {
    TMonochromeLookup lookup;
    TFloydSteinbergDitherer engine(64, lookup);
    std::vector<uint8_t> row(64 * 3, static_cast<uint8_t>(level));
    std::vector<uint8_t> out(64);
    int white = 0;
    for (int y = 0; y < 64; ++y) {
      engine.DitherRow(row.data(), out.data());
      for (uint8_t i : out) white += i;
    }
    // Indexes are 0 or 1, so their sum counts the white pixels. Level 128 expects about 2056 of
    // the 4096, give or take 81.
    EXPECT_NEAR(white / 4096.0, level / 255.0, 0.02) << level;
  }
}

TEST(DitherEngine, UnknownKindGivesNoEngine) {
  TMonochromeLookup lookup;
  // An unknown kind gives a null pointer, not a fallback engine, so a caller has to check the
  // result.
  EXPECT_EQ(CreateDitherEngine(static_cast<TDitherKind>(7), 4, lookup), nullptr);
}

}  // namespace
}  // namespace colvarin
