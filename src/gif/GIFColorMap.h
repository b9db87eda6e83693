// Colour tables: the header's global map and each frame's local map.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gif/GIFSettings.h"
#include "platform/Palette.h"
#include "platform/Stream.h"

namespace colvarin {

class TGIFHeader;
class TGIFSubImage;
class TBitmap;

struct TGIFColor {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  bool operator==(const TGIFColor&) const = default;
};

// The high byte of a TColor is ignored, so system colours are not resolved.
constexpr TGIFColor GIFColorOf(TColor Color) { return {GetRValue(Color), GetGValue(Color), GetBValue(Color)}; }
constexpr TColor ColorOfGIF(TGIFColor C) { return RGB(C.Red, C.Green, C.Blue); }

struct TColorUsage {
  int Count = 0;
  int Index = 0;
};
using TColorHistogram = std::array<TColorUsage, 256>;
using TColorRemap = std::array<uint8_t, 256>;

class TGIFColorMap : public TPersistent {
public:
  TGIFColorMap() = default;
  TGIFColorMap(const TGIFColorMap&) = delete;
  TGIFColorMap& operator=(const TGIFColorMap&) = delete;
  std::string ClassName() const override { return "TGIFColorMap"; }

  int Count() const { return Count_; }
  int Capacity() const { return Capacity_; }
  bool Sorted() const { return Sorted_; }
  void SetSorted(bool Value) { Sorted_ = Value; }
  // Count entries of red, green, blue.
  std::span<const uint8_t> RGBEntries() const { return {RGBEntries_.data(), static_cast<size_t>(Count_) * 3}; }
  TGIFColor Entry(int Index) const;
  void SetEntry(int Index, TGIFColor Color);

  void Clear();
  void Reserve(int N);
  int Add(TColor Color);
  int AddIfAbsent(TColor Color);
  int IndexOf(TColor Color) const;
  void Delete(int Index);
  // Out of range: warns, then gives entry 0 (or raises when the map is empty).
  TColor ColorAt(int Index);
  int TableBits() const;

  void LoadFromPalette(const TPalette* Palette);
  // Quads are blue, green, red, reserved.
  void LoadFromRGBQuads(std::span<const uint8_t> Quads, int N);
  // The colour table of an indexed bitmap (up to 256 entries).
  void LoadFromDIBSection(const TBitmap& Bitmap);
  // A new palette of the entries with the no-collapse flag; none for an empty map.
  std::unique_ptr<TPalette> CreatePaletteHandle() const;

  void Assign(const TPersistent* Source) override;

  virtual void ReportWarning(int Severity, const std::string& Message) = 0;
  // Histogram of the pixels of every frame that draws with this map.
  virtual void CountUsage(TColorHistogram& Histogram) = 0;
  virtual void RemapPixels(const TColorRemap& Map) = 0;
  // Orders the entries by use, most used first, and drops the unused ones.
  virtual bool SortByUsage();
  virtual void NotifyChanged() = 0;

  void SaveToStream(TStream& Stream) const;
  void LoadFromStream(TStream& Stream, int N);

private:
  std::vector<uint8_t> RGBEntries_;
  int Count_ = 0;
  int Capacity_ = 0;
  bool Sorted_ = false;
};

class TGIFGlobalColorMap : public TGIFColorMap {
public:
  explicit TGIFGlobalColorMap(TGIFHeader* Header) : Header_(Header) {}
  std::string ClassName() const override { return "TGIFGlobalColorMap"; }
  TGIFHeader* Header() const { return Header_; }
  void ReportWarning(int Severity, const std::string& Message) override;
  void CountUsage(TColorHistogram& Histogram) override;
  void RemapPixels(const TColorRemap& Map) override;
  bool SortByUsage() override;
  void NotifyChanged() override;

private:
  TGIFHeader* Header_;
};

class TGIFLocalColorMap : public TGIFColorMap {
public:
  explicit TGIFLocalColorMap(TGIFSubImage* Frame) : Frame_(Frame) {}
  std::string ClassName() const override { return "TGIFLocalColorMap"; }
  TGIFSubImage* Frame() const { return Frame_; }
  void ReportWarning(int Severity, const std::string& Message) override;
  void CountUsage(TColorHistogram& Histogram) override;
  void RemapPixels(const TColorRemap& Map) override;
  void NotifyChanged() override;

private:
  TGIFSubImage* Frame_;
};

}  // namespace colvarin
