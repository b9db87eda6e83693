// Dither engines: map the pixels of a picture, row after row in serpentine
// order (left to right, then right to left, ...), onto a colour lookup's
// palette. The error-diffusion engines spread each pixel's error (its value
// minus the palette value) over the pixels not yet done.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/ColorLookup.h"
#include "gif/GIFTypes.h"

namespace colvarin {

// Maps each pixel to its lookup colour and nothing more.
class TDitherEngine : public TObject {
public:
  TDitherEngine(int RowWidth, TColorLookup& Mapper);
  std::string ClassName() const override { return "TDitherEngine"; }

  // Maps the pixel of the current row at CurrentX, reports the palette colour
  // in R, G, B, returns its index and moves CurrentX by Step.
  virtual uint8_t DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B);
  // Ends the row; the next one runs the other way.
  virtual void EndRow();
  void AdvanceX() { CurrentX_ += Step_; }
  // Maps a row of blue-green-red pixels into Indexes (one byte per pixel,
  // column x of the row at Indexes[x]) in the engine's column order, from
  // CurrentX until it leaves the row, then ends the row.
  virtual void DitherRow(const uint8_t* Bgr, uint8_t* Indexes);

  int Step() const { return Step_; }
  int CurrentX() const { return CurrentX_; }
  int RowWidth() const { return RowWidth_; }
  TColorLookup& Mapper() const { return *Mapper_; }

protected:
  bool InRow() const { return CurrentX_ >= 0 && CurrentX_ < RowWidth_; }

  int Step_ = 1;
  int CurrentX_ = 0;
  TColorLookup* Mapper_;
  int RowWidth_;
};

// Floyd-Steinberg: 7/16 ahead, 3/16, 5/16 and 1/16 below-behind, below and
// below-ahead, held in sixteenths in one error row per channel.
class TFloydSteinbergDitherer final : public TDitherEngine {
public:
  TFloydSteinbergDitherer(int RowWidth, TColorLookup& Mapper);
  std::string ClassName() const override { return "TFloydSteinbergDitherer"; }
  uint8_t DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
  void EndRow() override;
  void DitherRow(const uint8_t* Bgr, uint8_t* Indexes) override;

  struct TRunning {
    int32_t Ahead = 0;
    int32_t Below = 0;
    int32_t BelowBehind = 0;
  };

private:
  // Red, green, blue; element x + 1 is column x, 0 and RowWidth + 1 are borders.
  // An element sums 3/16, 5/16 and 1/16 of three errors of at most 255 in
  // sixteenths, at most 9 x 255: 16 bits hold it, and halve the rows' cache room.
  std::array<std::vector<int16_t>, 3> Errors_;
  int Cursor_ = 0;
  std::array<TRunning, 3> Running_{};
};

// One weight of an error-diffusion kernel: Row 0 is the current row, Offset is
// counted in the scan direction.
struct TKernelTap {
  int Row;
  int Offset;
  int Weight;
};

// Engines whose kernel spreads each channel's error over several rows below.
// Kernel gives Rows, Reach (largest offset), WeightSum and the Taps.
template <class Kernel>
class TKernelDitherer : public TDitherEngine {
public:
  TKernelDitherer(int RowWidth, TColorLookup& Mapper);
  uint8_t DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
  void EndRow() override;
  void DitherRow(const uint8_t* Bgr, uint8_t* Indexes) override;

  static constexpr int Rows = Kernel::Rows;
  static constexpr int Reach = Kernel::Reach;
  static constexpr int WeightSum = Kernel::WeightSum;

private:
  void RowPointers(int32_t** Out);
  void TapOffsets(int* Out) const;

  // Row r of channel c at r * 3 + c; column x is element x + Reach.
  std::array<std::vector<int32_t>, Kernel::Rows * 3> Errors_;
  int Cursor_;
};

struct TStuckiKernel {
  static constexpr int Rows = 3, Reach = 2, WeightSum = 42;
  static constexpr TKernelTap Taps[] = {
      {0, 1, 8},  {0, 2, 4},                                                  //
      {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},                 //
      {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}};
};
struct TSierraKernel {
  static constexpr int Rows = 3, Reach = 2, WeightSum = 32;
  static constexpr TKernelTap Taps[] = {
      {0, 1, 5},  {0, 2, 3},                                   //
      {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},  //
      {2, -1, 2}, {2, 0, 3},  {2, 1, 2}};
};
struct TJaJuNiKernel {
  static constexpr int Rows = 3, Reach = 2, WeightSum = 48;
  static constexpr TKernelTap Taps[] = {
      {0, 1, 7},  {0, 2, 5},                                   //
      {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},  //
      {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}};
};
struct TSteveArcheKernel {
  static constexpr int Rows = 4, Reach = 3, WeightSum = 200;
  static constexpr TKernelTap Taps[] = {
      {0, 2, 32},                                       //
      {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16},  //
      {2, -2, 12}, {2, 0, 26},  {2, 2, 12},              //
      {3, -3, 5},  {3, -1, 12}, {3, 1, 12}, {3, 3, 5}};
};
struct TBurkesKernel {
  static constexpr int Rows = 2, Reach = 2, WeightSum = 32;
  static constexpr TKernelTap Taps[] = {
      {0, 1, 8}, {0, 2, 4},  //
      {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}};
};

extern template class TKernelDitherer<TStuckiKernel>;
extern template class TKernelDitherer<TSierraKernel>;
extern template class TKernelDitherer<TJaJuNiKernel>;
extern template class TKernelDitherer<TSteveArcheKernel>;
extern template class TKernelDitherer<TBurkesKernel>;

class TStuckiDitherer final : public TKernelDitherer<TStuckiKernel> {
public:
  using TKernelDitherer::TKernelDitherer;
  std::string ClassName() const override { return "TStuckiDitherer"; }
};
class TSierraDitherer final : public TKernelDitherer<TSierraKernel> {
public:
  using TKernelDitherer::TKernelDitherer;
  std::string ClassName() const override { return "TSierraDitherer"; }
};
class TJaJuNiDitherer final : public TKernelDitherer<TJaJuNiKernel> {
public:
  using TKernelDitherer::TKernelDitherer;
  std::string ClassName() const override { return "TJaJuNiDitherer"; }
};
class TSteveArcheDitherer final : public TKernelDitherer<TSteveArcheKernel> {
public:
  using TKernelDitherer::TKernelDitherer;
  std::string ClassName() const override { return "TSteveArcheDitherer"; }
};
class TBurkesDitherer final : public TKernelDitherer<TBurkesKernel> {
public:
  using TKernelDitherer::TKernelDitherer;
  std::string ClassName() const override { return "TBurkesDitherer"; }
};

// The engine of a dither kind; none for a value outside the enumeration.
std::unique_ptr<TDitherEngine> CreateDitherEngine(TDitherKind Kind, int RowWidth, TColorLookup& Mapper);

}  // namespace colvarin
