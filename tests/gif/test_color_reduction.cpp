// The whole colour reduction against a second, plain implementation of the
// same rules: reference palettes, a nearest-colour search with an explicit
// cell memory, and error diffusion on a full-size error picture.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "gif/ColorReduction.h"
#include "platform/Palette.h"

namespace colvarin {
namespace {

// Channels are ints so that differences may be negative. The ordering is there for std::set, which
// counts distinct colours.
struct Rgb {
  int R = 0, G = 0, B = 0;
  auto operator<=>(const Rgb&) const = default;
};

// ---- the reference ----

// Octree with nodes in a vector and the reducible lists as stacks.
class RefOctree {
public:
  // The root is entered as reducible at level 0 from the start, because Insert only lists the
  // nodes it creates itself.
  explicit RefOctree(int Limit) : Limit_(Limit) { Nodes_.push_back(Node{0}); Reducible_[0].push_back(0); }

  // Walks down one level per bit, creating missing nodes, until it meets a leaf, and adds the
  // colour there. That leaf is at level 8, or higher up if an earlier reduction has already merged
  // the branch.
  void Insert(Rgb C) {
    int n = 0;
    while (!Nodes_[n].Leaf) {
      // Level 0 looks at the top bit, level 7 at the lowest. Red counts 4, green 2 and blue 1:
      // (200, 100, 50) takes child 4 at the root and child 6 below it.
      const int level = Nodes_[n].Level, shift = 7 - level;
      const int child = (((C.R >> shift) & 1) << 2) | (((C.G >> shift) & 1) << 1) | ((C.B >> shift) & 1);
      if (Nodes_[n].Children[child] < 0) {
        Node created{level + 1};
        if (created.Level == 8) {
          created.Leaf = true;
          ++Leaves_;
        } else {
          Reducible_[created.Level].push_back(static_cast<int>(Nodes_.size()));
        }
        // Adding a node may move the whole vector, so the function works with indexes and holds no
        // reference across this line. The index noted in Reducible_ just before is the size before
        // the push, the same number that the parent gets afterwards.
        Nodes_.push_back(created);
        Nodes_[n].Children[child] = static_cast<int>(Nodes_.size()) - 1;
      }
      n = Nodes_[n].Children[child];
    }
    Nodes_[n].Pixels += 1;
    Nodes_[n].Sum[0] += C.R;
    Nodes_[n].Sum[1] += C.G;
    Nodes_[n].Sum[2] += C.B;
    // One merge may not be enough: a node with a single child turns into a leaf without lowering
    // the count, so the loop goes on until the limit holds.
    while (Leaves_ > Limit_) {
      int level = 7;
      while (Reducible_[level].empty() && level > 0) --level;
      // The deepest level that has entries is taken, and in it the node created last. Its children
      // can only be leaves, since an inner child would be listed one level deeper. Another choice
      // would merge other colours and give a different palette.
      const int m = Reducible_[level].back();
      Reducible_[level].pop_back();
      int removed = 0;
      for (int& child : Nodes_[m].Children) {
        if (child < 0) continue;
        Nodes_[m].Pixels += Nodes_[child].Pixels;
        for (int c = 0; c < 3; ++c) Nodes_[m].Sum[c] += Nodes_[child].Sum[c];
        // The merged child stays in the vector but can no longer be reached. Descent stops at the
        // parent from now on, so no new children appear under it.
        child = -1;
        ++removed;
      }
      Nodes_[m].Leaf = true;
      // The children go and the parent becomes a leaf: three children merged lower the count by 2.
      Leaves_ += 1 - removed;
    }
  }

  std::vector<Rgb> Colors() const {
    std::vector<Rgb> out;
    Walk(0, out);
    return out;
  }

private:
  struct Node {
    int Level;
    bool Leaf = false;
    int64_t Pixels = 0;
    int64_t Sum[3] = {0, 0, 0};
    int Children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  };
  void Walk(int N, std::vector<Rgb>& Out) const {
    const Node& node = Nodes_[N];
    if (node.Leaf) {
      // A leaf's colour is the mean of its pixels, cut to whole numbers. The division is sound
      // because a leaf has taken in at least one pixel, either directly or through its children.
      Out.push_back({static_cast<int>(node.Sum[0] / node.Pixels), static_cast<int>(node.Sum[1] / node.Pixels),
                     static_cast<int>(node.Sum[2] / node.Pixels)});
      return;
    }
    // Children are visited from 0 to 7, which fixes the order of the palette entries and therefore
    // the indexes that the tests compare.
    for (int child : node.Children)
      if (child >= 0) Walk(child, Out);
  }
  int Limit_;
  int Leaves_ = 0;
  std::vector<Node> Nodes_;
  // One stack per level from 0 to 7. Nodes at level 8 are leaves at once and have no list.
  std::vector<int> Reducible_[8];
};

struct Picture {
  int Width, Height;
  std::vector<Rgb> Pixels;
  const Rgb& At(int X, int Y) const { return Pixels[static_cast<size_t>(Y * Width + X)]; }
};

std::vector<Rgb> PaletteColors(const TPalette& P) {
  std::vector<Rgb> out;
  for (const TPaletteEntry& e : P.Entries()) out.push_back({e.peRed, e.peGreen, e.peBlue});
  return out;
}

// The palette of a method, and how a colour is looked up in it.
struct RefMethod {
  // Lookup returns an index into Palette. It may remember earlier calls, so one RefMethod serves
  // one run over the picture.
  std::vector<Rgb> Palette;
  std::function<int(Rgb)> Lookup;
};

RefMethod NearestWithCellMemory(std::vector<Rgb> Palette) {
  // The memory is shared because std::function copies its closure, and all copies have to see the
  // same remembered cells.
  auto memory = std::make_shared<std::map<int, int>>();
  auto cell = [](Rgb c) { return (c.R / 8) + 32 * (c.G / 8) + 1024 * (c.B / 8); };
  // emplace keeps what is already there, so of two palette colours in one cell the lower index
  // stays. The cell number for (12, 13, 14) is 1 + 32 + 1024 = 1057.
  for (size_t i = 0; i < Palette.size(); ++i) memory->emplace(cell(Palette[i]), static_cast<int>(i));
  RefMethod m{Palette, nullptr};
  m.Lookup = [memory, cell, Palette](Rgb c) {
    // A remembered cell answers without a search, even when another entry is nearer to this very
    // colour. That is why the result depends on the order in which pixels are looked up.
    auto found = memory->find(cell(c));
    if (found != memory->end()) return found->second;
    int best = 0, bestDistance = 1 << 30;
    for (size_t i = 0; i < Palette.size(); ++i) {
      const int d = std::abs(Palette[i].R - c.R) + std::abs(Palette[i].G - c.G) + std::abs(Palette[i].B - c.B);
      // The strict comparison leaves the lowest index in place when distances are equal.
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<int>(i);
      }
    }
    (*memory)[cell(c)] = best;
    return best;
  };
  return m;
}

RefMethod ReferenceMethod(TReductionMethod Method, const Picture& P, const TPalette& Given) {
  switch (Method) {
    case rdSystem20: return NearestWithCellMemory(PaletteColors(DefaultPalette()));
    case rdHalftone: return NearestWithCellMemory(PaletteColors(HalftonePalette256()));
    case rdSystemGray4: return NearestWithCellMemory({{0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}});
    case rdGivenPalette: return NearestWithCellMemory(PaletteColors(Given));
    case rdBlackWhite:
      // The weights sum to 256, so the threshold is 127 * 256 = 32512: a grey of 127 is still
      // black, and 128 is white.
      return {{{0, 0, 0}, {255, 255, 255}}, [](Rgb c) { return 77 * c.R + 150 * c.G + 29 * c.B > 32512 ? 1 : 0; }};
    case rdGray256: {
      std::vector<Rgb> greys;
      for (int i = 0; i < 256; ++i) greys.push_back({i, i, i});
      return {greys, [](Rgb c) { return (77 * c.R + 150 * c.G + 29 * c.B) / 256; }};
    }
    case rdWeb216: {
      std::vector<Rgb> cube;
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b) cube.push_back({51 * r, 51 * g, 51 * b});
      // Adding 3 before dividing moves the steps down, so 48 already reaches level 1 and 252 level
      // 5. Even 255 gives 258 / 51 = 5, so the index cannot pass 215.
      return {cube, [](Rgb c) { return 36 * ((c.R + 3) / 51) + 6 * ((c.G + 3) / 51) + (c.B + 3) / 51; }};
    }
    case rdOctree:
    case rdOctreeSystem: {
      const bool system = Method == rdOctreeSystem;
      // Twenty places are kept for the system colours, which leaves 236 of 256 for the picture's
      // own.
      RefOctree tree(system ? 236 : 256);
      for (const Rgb& c : P.Pixels) tree.Insert(c);
      std::vector<Rgb> colors = tree.Colors();
      if (!system) return NearestWithCellMemory(colors);
      const std::vector<Rgb> sys = PaletteColors(DefaultPalette());
      // The system colours frame the collected ones: the first ten at 0 to 9, the picture's
      // colours at 10 to 245, the last ten at 246 to 255. The resize in between keeps the second
      // group at 246 even when the picture has few colours.
      std::vector<Rgb> palette(sys.begin(), sys.begin() + 10);
      colors.resize(236);  // black after the collected colours
      palette.insert(palette.end(), colors.begin(), colors.end());
      palette.insert(palette.end(), sys.begin() + 10, sys.end());
      return NearestWithCellMemory(palette);
    }
    // Other methods get an empty palette and no lookup, which would throw if called. The list of
    // methods under test leaves out rdNone for that reason.
    default: return {};
  }
}

// Row counts downwards from the current pixel, and Offset counts in the direction of travel, so it
// is mirrored on rows that run right to left. Weight is a share of the kernel's Sum.
struct Tap {
  int Row, Offset, Weight;
};
struct Kernel {
  int Sum;
  std::vector<Tap> Taps;
};

// In the kernels with taps the weights add up to Sum, as in 7 + 3 + 5 + 1 = 16, so the whole error
// is passed on inside the picture. A new kernel has to keep this, or the brightness drifts.
Kernel KernelOf(TDitherKind Kind) {
  switch (Kind) {
    case dkFloydSteinberg: return {16, {{0, 1, 7}, {1, -1, 3}, {1, 0, 5}, {1, 1, 1}}};
    case dkStucki:
      return {42, {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},
                   {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}}};
    case dkSierra:
      return {32, {{0, 1, 5}, {0, 2, 3}, {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},
                   {2, -1, 2}, {2, 0, 3}, {2, 1, 2}}};
    case dkJarvisJudiceNinke:
      return {48, {{0, 1, 7}, {0, 2, 5}, {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},
                   {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}}};
    case dkStevensonArce:
      return {200, {{0, 2, 32}, {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16}, {2, -2, 12}, {2, 0, 26},
                    {2, 2, 12}, {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5}}};
    case dkBurkes:
      return {32, {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}};
    // dkNearest uses Sum 1 and no taps: the errors stay zero and (0 + 0) / 1 adds nothing, so the
    // same loop serves it unchanged.
    default: return {1, {}};
  }
}

// Error diffusion over a full picture of accumulated errors; dkNearest has no taps.
std::vector<int> ReferenceIndexes(const Picture& P, const RefMethod& M, TDitherKind Kind) {
  const Kernel k = KernelOf(Kind);
  // Errors are kept as weighted sums and divided only when a pixel takes them in. The extra rows
  // below the picture catch what the last rows pass down, as taps reach at most three rows ahead.
  std::vector<std::array<int, 3>> err(static_cast<size_t>(P.Width * (P.Height + 4)), {0, 0, 0});
  std::vector<int> indexes(static_cast<size_t>(P.Width * P.Height));
  for (int y = 0; y < P.Height; ++y) {
    // Even rows run left to right, odd rows right to left. This affects both where the error goes
    // and the order in which the lookup's cells are first filled.
    const int dir = y % 2 == 0 ? 1 : -1;
    for (int i = 0; i < P.Width; ++i) {
      const int x = dir == 1 ? i : P.Width - 1 - i;
      const Rgb& src = P.At(x, y);
      const int in[3] = {src.R, src.G, src.B};
      int v[3];
      for (int c = 0; c < 3; ++c) {
        // Truncation toward zero, as C++ divides.
        const int add = (err[static_cast<size_t>(y * P.Width + x)][c] + k.Sum / 2) / k.Sum;
        v[c] = std::clamp(in[c] + add, 0, 255);
      }
      const int index = M.Lookup({v[0], v[1], v[2]});
      indexes[static_cast<size_t>(y * P.Width + x)] = index;
      const Rgb& pal = M.Palette[static_cast<size_t>(index)];
      // The error is measured from the clamped value, so whatever the clamp cut off is not passed
      // on to the neighbours.
      const int e[3] = {v[0] - pal.R, v[1] - pal.G, v[2] - pal.B};
      for (const Tap& t : k.Taps) {
        const int tx = x + t.Offset * dir;
        // Shares that would fall beyond the left or right edge are dropped, not given to other
        // pixels.
        if (tx < 0 || tx >= P.Width) continue;
        for (int c = 0; c < 3; ++c) err[static_cast<size_t>((y + t.Row) * P.Width + tx)][c] += e[c] * t.Weight;
      }
    }
  }
  return indexes;
}

// ---- the picture ----

// Gradients, noise and flat patches: more than 256 colours, repeated runs, and the extremes.
Picture MakePicture() {
  Picture p{41, 29, {}};
  uint32_t seed = 12345;
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      // Unsigned arithmetic wraps at 32 bits, which gives the same sequence on every platform. The
      // top byte is then used for noise from -24 to 23.
      seed = seed * 1664525 + 1013904223;
      const int noise = static_cast<int>((seed >> 24) % 48) - 24;
      Rgb c{std::clamp(x * 255 / 40 + noise, 0, 255), std::clamp(y * 255 / 28 - noise, 0, 255),
            std::clamp((x + y) * 4 + noise / 2, 0, 255)};
      if (x >= 30 && y < 8) c = {250, 250, 250};
      if (x < 6 && y >= 22) c = {3, 2, 1};
      if (x == y) c = {255, 0, 255};
      p.Pixels.push_back(c);
    }
  return p;
}

std::unique_ptr<TBitmap> ToBitmap(const Picture& P) {
  // The rows of a 24-bit bitmap hold blue first, so the channels are written in reverse order.
  auto bitmap = std::make_unique<TBitmap>(P.Width, P.Height, pf24bit);
  for (int y = 0; y < P.Height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < P.Width; ++x) {
      const Rgb& c = P.At(x, y);
      row[x * 3] = static_cast<uint8_t>(c.B);
      row[x * 3 + 1] = static_cast<uint8_t>(c.G);
      row[x * 3 + 2] = static_cast<uint8_t>(c.R);
    }
  }
  return bitmap;
}

const TPalette& GivenPalette() {
  // The palette is static because the function returns a reference, which callers hold on to
  // through a whole test.
  static const TPalette palette(std::vector<TPaletteEntry>{
      {12, 200, 40, 0}, {240, 240, 240, 0}, {0, 0, 0, 0}, {130, 60, 200, 0}, {250, 120, 10, 0}, {60, 60, 60, 0}, {20, 20, 230, 0}});
  return palette;
}

constexpr TReductionMethod kPaletteMethods[] = {rdSystem20, rdHalftone, rdSystemGray4, rdBlackWhite, rdGray256,
                                                rdWeb216,   rdOctree,   rdOctreeSystem, rdGivenPalette};
constexpr TDitherKind kAllKinds[] = {dkNearest, dkFloydSteinberg, dkStucki, dkSierra,
                                     dkJarvisJudiceNinke, dkStevensonArce, dkBurkes};

TEST(ReduceBitmapColors, EveryMethodAndDitherKindMatchesThePlainReading) {
  const Picture picture = MakePicture();
  // With 256 colours or fewer the octree would never have to merge, and the reduction rule would
  // go untested.
  ASSERT_GT(std::set<Rgb>(picture.Pixels.begin(), picture.Pixels.end()).size(), 256u);
  for (TReductionMethod method : kPaletteMethods) {
    const RefMethod ref = ReferenceMethod(method, picture, GivenPalette());
    for (TDitherKind kind : kAllKinds) {
      SCOPED_TRACE(testing::Message() << "method " << int(method) << ", dither " << int(kind));
      // The source is built anew for each run because the reduction may change the format of the
      // bitmap it is given.
      auto source = ToBitmap(picture);
      auto result = ReduceBitmapColors(*source, method, kind, &GivenPalette(), 8);
      ASSERT_EQ(result->PixelFormat(), pf8bit);
      ASSERT_EQ(result->Width(), picture.Width);
      ASSERT_EQ(result->Height(), picture.Height);

      const TPalette* table = result->GetPalette();
      ASSERT_NE(table, nullptr);
      ASSERT_EQ(table->Count(), 256);
      for (int i = 0; i < 256; ++i) {
        // Entries after the method's own colours must be black up to 256: rdBlackWhite has 2 real
        // entries and 254 filled ones.
        const Rgb expected = i < static_cast<int>(ref.Palette.size()) ? ref.Palette[static_cast<size_t>(i)] : Rgb{};
        const TPaletteEntry& e = (*table)[i];
        ASSERT_EQ((Rgb{e.peRed, e.peGreen, e.peBlue}), expected) << "entry " << i;
      }

      // A fresh reference lookup per run: the cell memory depends on the order of lookups.
      const std::vector<int> expected = ReferenceIndexes(picture, ReferenceMethod(method, picture, GivenPalette()), kind);
      int mismatches = 0;
      // Differences are counted instead of asserted one by one, so a wrong row order or kernel
      // gives one number and not a thousand messages.
      for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
          if (result->ScanLine(y)[x] != expected[static_cast<size_t>(y * picture.Width + x)]) ++mismatches;
      EXPECT_EQ(mismatches, 0);
    }
  }
}

TEST(ReduceBitmapColors, NoneCopiesTheTrueColourPicture) {
  const Picture picture = MakePicture();
  auto source = ToBitmap(picture);
  source->SetPixelFormat(pf32bit);
  // The dither kind has no effect with rdNone, as each pixel must come back unchanged. The 32-bit
  // source keeps its format here, because the result is a separate copy.
  auto result = ReduceBitmapColors(*source, rdNone, dkFloydSteinberg, nullptr, 8);
  ASSERT_EQ(result->PixelFormat(), pf24bit);
  EXPECT_EQ(source->PixelFormat(), pf32bit);
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      const Rgb& c = picture.At(x, y);
      ASSERT_EQ(result->Pixel(x, y), RGB(c.R, c.G, c.B)) << x << ", " << y;
    }
}

TEST(ReduceBitmapColors, OctreeSystemKeepsUpTo236ColoursExactly) {
  Picture p{236, 2, {}};
  // Blue differs for each i, so the 236 colours are distinct. Those close enough in blue to share
  // a lookup cell are at most 7 steps apart, and there green differs by 11 to 77 modulo 256, so no
  // two share one.
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 236; ++i) p.Pixels.push_back({(i * 37) % 256, (i * 11 + 5) % 256, 255 - i});
  auto source = ToBitmap(p);
  auto result = ReduceBitmapColors(*source, rdOctreeSystem, dkFloydSteinberg, nullptr, 8);
  const TPalette& table = *result->GetPalette();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(table.ColorOf(i), DefaultPalette().ColorOf(i));
    EXPECT_EQ(table.ColorOf(246 + i), DefaultPalette().ColorOf(10 + i));
  }
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 236; ++x) {
      const int index = result->ScanLine(y)[x];
      // The index must lie among the collected colours, so none of these pixels may be drawn with
      // a system colour.
      EXPECT_TRUE(index >= 10 && index < 246) << index;
      const Rgb& c = p.At(x, y);
      EXPECT_EQ(table.ColorOf(index), RGB(c.R, c.G, c.B)) << x;
    }
  EXPECT_EQ(source->PixelFormat(), pf24bit);
}

TEST(ReduceBitmapColors, OctreeSystemLeavesLieAtTheEighthLevel) {
  // Pairs that differ only in the lowest bit of one channel share a level-7 cell
  // but are still two palette colours; they also share a 5:5:5 lookup cell.
  const std::vector<Rgb> colors = {{101, 100, 100}, {100, 100, 100}, {40, 201, 90}, {40, 200, 90},
                                   {7, 33, 251}, {7, 33, 250}};
  // Six colours are far below the limit, so no merging takes place and each leaf holds a single
  // colour unaltered.
  Picture p{6, 1, colors};
  auto source = ToBitmap(p);
  auto result = ReduceBitmapColors(*source, rdOctreeSystem, dkFloydSteinberg, nullptr, 8);
  const TPalette& table = *result->GetPalette();
  // Cell order: within a pair, the colour with the lowest bit clear comes first.
  const std::vector<Rgb> expected = {{100, 100, 100}, {101, 100, 100}, {7, 33, 250}, {7, 33, 251},
                                     {40, 200, 90}, {40, 201, 90}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const TPaletteEntry& e = table[10 + static_cast<int>(i)];
    EXPECT_EQ((Rgb{e.peRed, e.peGreen, e.peBlue}), expected[i]) << "entry " << 10 + i;
  }
  // The first pixel has no error to take in: (101, 100, 100) falls into the cell
  // entered for (100, 100, 100) in advance and is drawn with that entry.
  EXPECT_EQ(result->ScanLine(0)[0], 10);
}

TEST(ReduceBitmapColors, WorkedIndexesAndEmptyResults) {
  Picture p{2, 1, {{200, 100, 50}, {255, 255, 255}}};
  auto source = ToBitmap(p);
  auto grey = ReduceBitmapColors(*source, rdGray256, dkNearest, nullptr, 8);
  EXPECT_EQ(grey->ScanLine(0)[0], 124);
  auto web = ReduceBitmapColors(*source, rdWeb216, dkNearest, nullptr, 8);
  EXPECT_EQ(web->ScanLine(0)[1], 215);

  // The caller's 8-bit bitmap becomes 24-bit.
  TBitmap indexed(2, 2, pf8bit);
  // The bitmap starts as indexed, and the reduction converts it in place to read 24-bit rows.
  // Callers that need the original have to pass a copy.
  indexed.SetPalette(&DefaultPalette());
  ReduceBitmapColors(indexed, rdBlackWhite, dkNearest, nullptr, 8);
  EXPECT_EQ(indexed.PixelFormat(), pf24bit);

  // A missing given palette, a method past rdGivenPalette at 9 and a dither kind past dkBurkes at
  // 6 yield an empty bitmap and no exception.
  EXPECT_TRUE(ReduceBitmapColors(*source, rdGivenPalette, dkNearest, nullptr, 8)->Empty());
  EXPECT_TRUE(ReduceBitmapColors(*source, static_cast<TReductionMethod>(10), dkNearest, nullptr, 8)->Empty());
  EXPECT_TRUE(ReduceBitmapColors(*source, rdWeb216, static_cast<TDitherKind>(7), nullptr, 8)->Empty());
}

TEST(ReduceBitmapColors, OctreeHonoursTheColourBits) {
  const Picture picture = MakePicture();
  for (int bits : {1, 3, 5}) {
    auto source = ToBitmap(picture);
    auto result = ReduceBitmapColors(*source, rdOctree, dkNearest, nullptr, bits);
    std::set<int> used;
    for (int y = 0; y < picture.Height; ++y)
      for (int x = 0; x < picture.Width; ++x) used.insert(result->ScanLine(y)[x]);
    // The last argument limits the octree to 1 << bits colours: 2, 8 and 32 here. The next check
    // takes the largest index of the sorted set, so the colours used must also lie at the front of
    // the table.
    EXPECT_LE(used.size(), static_cast<size_t>(1 << bits)) << bits;
    EXPECT_LT(*used.rbegin(), 1 << bits) << bits;
  }
}

}  // namespace
}  // namespace colvarin
