// Picture classes for tests: a non-bitmap picture that draws its left half and
// leaves the rest transparent, and readers that fail with a given error.
#pragma once

#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/Exceptions.h"
#include "platform/Graphic.h"
#include "platform/Picture.h"

namespace colvarin::test {

class THalfGraphic : public TGraphic {
public:
  THalfGraphic() = default;
  THalfGraphic(int Width, int Height, TColor Color) : Width_(Width), Height_(Height), Color_(Color) {}
  std::string ClassName() const override { return "THalfGraphic"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<THalfGraphic>(); }
  void Assign(const TPersistent* Source) override {
    const auto* other = dynamic_cast<const THalfGraphic*>(Source);
    if (other == nullptr) return TGraphic::Assign(Source);
    Width_ = other->Width_;
    Height_ = other->Height_;
    Color_ = other->Color_;
    Changed();
  }
  void Draw(TCanvas& Canvas, const TRect& R) override {
    Canvas.Brush.Color = Color_;
    Canvas.FillRect(TRect{R.Left, R.Top, R.Left + R.Width() / 2, R.Bottom});
  }
  int GetWidth() const override { return Width_; }
  int GetHeight() const override { return Height_; }
  bool GetEmpty() const override { return Width_ == 0 || Height_ == 0; }
  void SetWidth(int Value) override { Width_ = Value; }
  void SetHeight(int Value) override { Height_ = Value; }
  // The file holds the width, the height and the colour as three bytes.
  void LoadFromStream(TStream& Stream) override {
    Width_ = Stream.ReadByte();
    Height_ = Stream.ReadByte();
    const uint8_t c = Stream.ReadByte();
    Color_ = RGB(c, 0, 0);
    Changed();
  }
  void SaveToStream(TStream&) override {}

private:
  int Width_ = 0;
  int Height_ = 0;
  TColor Color_ = clBlack;
};

// Reads nothing: every load raises E with Message (after the file was opened).
template <class E>
class TFailingGraphic : public THalfGraphic {
public:
  explicit TFailingGraphic(std::string Message = {}) : Message_(std::move(Message)) {}
  std::string ClassName() const override { return "TFailingGraphic"; }
  void LoadFromStream(TStream&) override { throw E(Message_); }

private:
  std::string Message_;
};

inline TGraphicClass FailingClass(const std::string& Name, auto MakeError) {
  return {Name, [MakeError] { return MakeError(); }};
}

}  // namespace colvarin::test
