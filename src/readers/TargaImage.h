// The batch window's Targa view: owns one TTarga and shows its colour or alpha picture.
#pragma once

#include <memory>

#include "platform/Canvas.h"
#include "readers/Targa.h"

namespace colvarin {

enum TTargaViewType : uint8_t { tvBitmap, tvAlphaChannel, tvUseAlphaChannel };

class TTargaImage {
public:
  TTargaImage();

  TTarga& Targa() { return *Targa_; }
  int Width() const { return Width_; }
  int Height() const { return Height_; }
  void SetBounds(int Width, int Height);

  TTargaType TargaType() const { return TargaType_; }
  void SetTargaType(TTargaType Value);
  TTargaColorDepthType ColorDepth() const { return ColorDepth_; }
  void SetColorDepth(TTargaColorDepthType Value);
  bool IncludeAlphaChannel() const { return IncludeAlphaChannel_; }
  void SetIncludeAlphaChannel(bool Value);
  TTargaViewType ViewType() const { return ViewType_; }
  void SetViewType(TTargaViewType Value) { ViewType_ = Value; }
  bool Stretch() const { return Stretch_; }
  void SetStretch(bool Value) { Stretch_ = Value; }
  bool AutoSize() const { return AutoSize_; }
  void SetAutoSize(bool Value) { AutoSize_ = Value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // Draws the chosen picture at the top left, or over the whole view when stretching.
  void Paint(TCanvas& Canvas);

private:
  void TargaChanged();
  void Publish();

  std::unique_ptr<TTarga> Targa_;
  int Width_ = 50;
  int Height_ = 50;
  TTargaType TargaType_ = ttNoImageData;
  TTargaColorDepthType ColorDepth_ = cd24bit;
  bool IncludeAlphaChannel_ = false;
  TTargaViewType ViewType_ = tvBitmap;
  bool Stretch_ = false;
  bool AutoSize_ = false;
};

}  // namespace colvarin
