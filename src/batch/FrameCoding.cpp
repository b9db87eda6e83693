#include "batch/FrameCoding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "gif/BestMapping.h"
#include "gif/BestPalette.h"

namespace colvarin {

namespace {

// A frame's palette stops refining sooner than a picture's: the next frame follows
// within a tenth of a second, and the passes after these gain little (they cost most
// of the time of a video's frames).
constexpr int kFramePalettePasses = 8;
// The shortest run of still pixels that a frame of reduced colours leaves transparent.
constexpr int kMinStillRun = 16;

// The changed pixels' bounds; empty when nothing changed.
TRect ChangedBounds(const TBitmap& Picture, const TBitmap* Previous) {
  const int width = Picture.Width(), height = Picture.Height();
  if (!Previous) return {0, 0, width, height};
  TRect r{width, height, 0, 0};
  const size_t bytes = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    const uint8_t* a = Picture.ScanLine(y);
    const uint8_t* b = Previous->ScanLine(y);
    if (std::memcmp(a, b, bytes) == 0) continue;
    int first = 0;
    while (std::memcmp(a + first * 3, b + first * 3, 3) == 0) ++first;
    int last = width - 1;
    while (std::memcmp(a + last * 3, b + last * 3, 3) == 0) --last;
    r.Left = std::min(r.Left, first);
    r.Right = std::max(r.Right, last + 1);
    r.Top = std::min(r.Top, y);
    r.Bottom = y + 1;
  }
  return r.Left < r.Right ? r : TRect{};
}

uint32_t Colour(const uint8_t* P) { return P[0] | (P[1] << 8) | (P[2] << 16); }

// Up to Limit distinct colours with their indices, in the order met: a small
// open-addressed table, enough for the few colours of drawn pictures.
class TExactColours {
public:
  explicit TExactColours(int Limit) : Limit_(Limit) { Keys_.fill(kEmpty); }
  // The colour's index, or -1 once more than Limit colours were met.
  int IndexOf(uint32_t Colour) {
    size_t slot = (Colour * 2654435761u) >> (32 - kBits);
    while (Keys_[slot] != kEmpty) {
      if (Keys_[slot] == Colour) return Values_[slot];
      slot = (slot + 1) & (kSize - 1);
    }
    if (static_cast<int>(Order_.size()) >= Limit_) return -1;
    Keys_[slot] = Colour;
    Values_[slot] = static_cast<int16_t>(Order_.size());
    Order_.push_back(Colour);
    return Values_[slot];
  }
  const std::vector<uint32_t>& Order() const { return Order_; }

private:
  static constexpr int kBits = 10;
  static constexpr size_t kSize = size_t{1} << kBits;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  int Limit_;
  std::array<uint32_t, kSize> Keys_;
  std::array<int16_t, kSize> Values_{};
  std::vector<uint32_t> Order_;
};

bool Still(const TBitmap* Previous, const uint8_t* Pixel, int X, int Y) {
  return Previous && std::memcmp(Pixel, Previous->ScanLine(Y) + X * 3, 3) == 0;
}

// The exact colours of the changed pixels; false when there are more than Limit.
bool CodeExactly(const TBitmap& Picture, const TBitmap* Previous, int Limit, TFrameCodes& Codes) {
  TExactColours colours(Limit);
  const TRect& r = Codes.Bounds;
  uint8_t* out = Codes.Indices.data();
  for (int y = r.Top; y < r.Bottom; ++y) {
    const uint8_t* p = Picture.ScanLine(y) + r.Left * 3;
    for (int x = r.Left; x < r.Right; ++x, p += 3, ++out) {
      if (Still(Previous, p, x, y)) continue;
      const int index = colours.IndexOf(Colour(p));
      if (index < 0) return false;
      *out = static_cast<uint8_t>(index);
    }
  }
  for (uint32_t c : colours.Order())
    Codes.Colours.push_back({static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
  return true;
}


// A full table leaves no index for the still pixels: its least used colour among the
// changed ones gives way to the nearest other colour.
int FreeIndex(TFrameCodes& Codes, const std::vector<uint8_t>& StillMask) {
  if (Codes.Colours.size() < 256) {
    Codes.Colours.push_back({});
    return static_cast<int>(Codes.Colours.size()) - 1;
  }
  std::array<int64_t, 256> uses{};
  for (size_t i = 0; i < Codes.Indices.size(); ++i)
    if (!StillMask[i]) ++uses[Codes.Indices[i]];
  const int freed = static_cast<int>(std::min_element(uses.begin(), uses.end()) - uses.begin());
  int nearest = freed == 0 ? 1 : 0;
  for (int i = 0; i < 256; ++i)
    if (i != freed && SquaredDistance(Codes.Colours[static_cast<size_t>(i)], Codes.Colours[static_cast<size_t>(freed)]) <
                          SquaredDistance(Codes.Colours[static_cast<size_t>(nearest)], Codes.Colours[static_cast<size_t>(freed)]))
      nearest = i;
  if (uses[static_cast<size_t>(freed)] > 0)
    for (size_t i = 0; i < Codes.Indices.size(); ++i)
      if (!StillMask[i] && Codes.Indices[i] == freed) Codes.Indices[i] = static_cast<uint8_t>(nearest);
  return freed;
}

void CodeOnBestPalette(const TBitmap& Picture, const TBitmap* Previous, TDitherKind Dither, TFrameCodes& Codes) {
  const TRect& r = Codes.Bounds;
  const int width = r.Right - r.Left, height = r.Bottom - r.Top;
  TBitmap crop = TBitmap::ZeroFilled(width, height, pf24bit);
  std::vector<uint8_t> still(Codes.Indices.size(), 0);
  bool anyStill = false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = Picture.ScanLine(r.Top + y) + r.Left * 3;
    std::memcpy(crop.ScanLine(y), p, static_cast<size_t>(width) * 3);
    if (!Previous) continue;
    // Only runs of still pixels show through: a still pixel alone among changed ones
    // (a flat colour that a pan moves along) is no still area that could flicker, and
    // a transparent index there breaks the runs the compression lives on.
    uint8_t* row = still.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width;) {
      int end = x;
      while (end < width && Still(Previous, p + end * 3, r.Left + end, r.Top + y)) ++end;
      if (end - x >= kMinStillRun) {
        std::memset(row + x, 1, static_cast<size_t>(end - x));
        anyStill = true;
      }
      x = std::max(end, x + 1);
    }
  }
  const TPaletteHandle best = BestPaletteForBitmap(crop, kFramePalettePasses);
  const std::unique_ptr<TBitmap> reduced = MapOntoBestPalette(crop, *best, Dither);
  const TPalette* palette = reduced->GetPalette();
  for (int i = 0; palette && i < palette->Count(); ++i)
    Codes.Colours.push_back({(*palette)[i].peRed, (*palette)[i].peGreen, (*palette)[i].peBlue});
  for (int y = 0; y < height; ++y)
    std::memcpy(Codes.Indices.data() + static_cast<size_t>(y) * width, reduced->ScanLine(y), static_cast<size_t>(width));
  if (!anyStill) return;
  Codes.Transparent = FreeIndex(Codes, still);
  for (size_t i = 0; i < still.size(); ++i)
    if (still[i]) Codes.Indices[i] = static_cast<uint8_t>(Codes.Transparent);
}

}  // namespace

TFrameCodes CodeFrame(const TBitmap& Picture, const TBitmap* Previous, TDitherKind Dither) {
  TFrameCodes codes;
  codes.Bounds = ChangedBounds(Picture, Previous);
  if (codes.Bounds.Right == 0) {
    codes.Bounds = {0, 0, 1, 1};
    codes.Colours = {TGIFColor{}};
    codes.Exact = true;
    codes.Indices = {0};
    codes.Transparent = 0;
    return codes;
  }
  const TRect& r = codes.Bounds;
  codes.Indices.assign(static_cast<size_t>(r.Right - r.Left) * static_cast<size_t>(r.Bottom - r.Top), 0);
  // The still pixels need an index of their own; whether any lies in the rectangle
  // is known only after the scan, so the exact colours keep one free to be safe.
  const int limit = Previous ? 255 : 256;
  if (CodeExactly(Picture, Previous, limit, codes)) {
    bool anyStill = false;
    size_t i = 0;
    for (int y = r.Top; y < r.Bottom; ++y) {
      const uint8_t* p = Picture.ScanLine(y) + r.Left * 3;
      for (int x = r.Left; x < r.Right; ++x, p += 3, ++i)
        if (Still(Previous, p, x, y)) {
          codes.Indices[i] = static_cast<uint8_t>(codes.Colours.size());
          anyStill = true;
        }
    }
    if (anyStill) {
      codes.Transparent = static_cast<int>(codes.Colours.size());
      codes.Colours.push_back({});
    }
    codes.Exact = true;
    return codes;
  }
  codes.Colours.clear();
  CodeOnBestPalette(Picture, Previous, Dither, codes);
  return codes;
}

}  // namespace colvarin
