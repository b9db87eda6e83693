// Colour lookups: each maps a 24-bit colour onto one index of a fixed palette
// and reports the colour that index stands for.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/Palette.h"
#include "platform/Types.h"

namespace colvarin {

// Lets the dither engines pick the concrete lookup once per row instead of
// calling through the virtual MapColor for every pixel.
enum class TLookupKind : uint8_t { lkCustom, lkFast, lkNetscape, lkGrayScale, lkMonochrome };

class TColorLookup : public TObject {
public:
  explicit TColorLookup(int ColorCount, TLookupKind Kind = TLookupKind::lkCustom)
      : ColorCount_(ColorCount), Kind_(Kind) {}
  std::string ClassName() const override { return "TColorLookup"; }

  int ColorCount() const { return ColorCount_; }
  TLookupKind Kind() const { return Kind_; }
  // Returns the palette index for (Red, Green, Blue) and writes that entry's colour to R, G, B.
  virtual uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) = 0;
  // The same through the virtual call; the concrete lookups hide it with an inline one.
  uint8_t Map(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    return MapColor(Red, Green, Blue, R, G, B);
  }

protected:
  int ColorCount_;

private:
  TLookupKind Kind_;
};

// Nearest colour by city-block distance, cached per 8 x 8 x 8 cell of colours:
// every colour of a cell gets the index found for the first one looked up there
// (or for the palette entry that falls into it).
class TFastColorLookup final : public TColorLookup {
public:
  // Palette may be none: the lookup then has no colours.
  explicit TFastColorLookup(const TPalette* Palette);
  std::string ClassName() const override { return "TFastColorLookup"; }

  uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override {
    return Map(Red, Green, Blue, R, G, B);
  }
  uint8_t Map(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    const int key = CacheKey(Red, Green, Blue);
    int index = NearestCache_[static_cast<size_t>(key)] - 1;
    if (index < 0) index = Miss(key, Red, Green, Blue);
    const TPaletteEntry& e = Entries_[static_cast<size_t>(index)];
    R = e.peRed;
    G = e.peGreen;
    B = e.peBlue;
    return static_cast<uint8_t>(index);
  }

  static constexpr int CacheKey(uint8_t Red, uint8_t Green, uint8_t Blue) {
    return (Red >> 3) | ((Green >> 3) << 5) | ((Blue >> 3) << 10);
  }
  // -1 for a cell not looked up yet.
  int CachedIndex(int Key) const {
    const int index = NearestCache_[static_cast<size_t>(Key)] - 1;
    return index >= 0 ? index : (Holds255(Key) ? 255 : -1);
  }

private:
  // A cell whose byte is 0: either not looked up yet, or holding index 255.
  int Miss(int Key, uint8_t Red, uint8_t Green, uint8_t Blue) {
    return Holds255(Key) ? 255 : Search(Key, Red, Green, Blue);
  }
  int Search(int Key, uint8_t Red, uint8_t Green, uint8_t Blue);
  bool Holds255(int Key) const { return (Holds255_[static_cast<size_t>(Key) >> 6] >> (Key & 63)) & 1; }
  void Store(int Key, int Index);

  std::array<TPaletteEntry, 256> Entries_{};
  // Index + 1 per cell, 0 when empty, so that the table is one byte a cell and stays
  // in the nearest cache level; index 255 is marked in Holds255_ instead.
  std::unique_ptr<uint8_t[]> NearestCache_;
  std::array<uint64_t, 32768 / 64> Holds255_{};
};

// The 6 x 6 x 6 web cube: level = (c + 3) div 51 per channel.
class TNetscapeColorLookup final : public TColorLookup {
public:
  TNetscapeColorLookup() : TColorLookup(216, TLookupKind::lkNetscape) {}
  std::string ClassName() const override { return "TNetscapeColorLookup"; }
  uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override {
    return Map(Red, Green, Blue, R, G, B);
  }
  uint8_t Map(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    const int r = (Red + 3) / 51, g = (Green + 3) / 51, b = (Blue + 3) / 51;
    R = static_cast<uint8_t>(51 * r);
    G = static_cast<uint8_t>(51 * g);
    B = static_cast<uint8_t>(51 * b);
    return static_cast<uint8_t>(b + 6 * g + 36 * r);
  }
};

// 256 greys by weighted brightness.
class TGrayScaleLookup final : public TColorLookup {
public:
  TGrayScaleLookup() : TColorLookup(256, TLookupKind::lkGrayScale) {}
  std::string ClassName() const override { return "TGrayScaleLookup"; }
  uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override {
    return Map(Red, Green, Blue, R, G, B);
  }
  uint8_t Map(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    const auto grey = static_cast<uint8_t>((77 * Red + 150 * Green + 29 * Blue) >> 8);
    R = G = B = grey;
    return grey;
  }
};

// Black (0) or white (1) by weighted brightness above half.
class TMonochromeLookup final : public TColorLookup {
public:
  TMonochromeLookup() : TColorLookup(2, TLookupKind::lkMonochrome) {}
  std::string ClassName() const override { return "TMonochromeLookup"; }
  uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override {
    return Map(Red, Green, Blue, R, G, B);
  }
  uint8_t Map(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    const bool white = 77 * Red + 150 * Green + 29 * Blue > 0x7F00;
    R = G = B = white ? 255 : 0;
    return white ? 1 : 0;
  }
};

// Calls F with the concrete lookup, so that its Map is inlined into F's loop.
template <class F>
decltype(auto) VisitLookup(TColorLookup& Lookup, F&& Fn) {
  switch (Lookup.Kind()) {
    case TLookupKind::lkFast: return Fn(static_cast<TFastColorLookup&>(Lookup));
    case TLookupKind::lkNetscape: return Fn(static_cast<TNetscapeColorLookup&>(Lookup));
    case TLookupKind::lkGrayScale: return Fn(static_cast<TGrayScaleLookup&>(Lookup));
    case TLookupKind::lkMonochrome: return Fn(static_cast<TMonochromeLookup&>(Lookup));
    case TLookupKind::lkCustom: break;
  }
  return Fn(Lookup);
}

}  // namespace colvarin
