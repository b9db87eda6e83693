// The abstract picture: what every picture class of the program implements.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/Palette.h"
#include "platform/Stream.h"
#include "platform/Types.h"

namespace colvarin {

class TCanvas;

struct TPictureDimensions {
  int Width;
  int Height;
  bool operator==(const TPictureDimensions&) const = default;
};

class TGraphic : public TPersistent {
public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  std::string ClassName() const override { return "TGraphic"; }
  // A new, empty picture of the same class (the class reference of the registries).
  virtual std::unique_ptr<TGraphic> NewInstance() const = 0;

  // Draws the picture scaled into Rect of the canvas.
  virtual void Draw(TCanvas& Canvas, const TRect& Rect) = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual bool GetEmpty() const = 0;
  virtual void SetWidth(int Value) = 0;
  virtual void SetHeight(int Value) = 0;
  int Width() const { return GetWidth(); }
  int Height() const { return GetHeight(); }
  bool Empty() const { return GetEmpty(); }

  virtual void LoadFromStream(TStream& Stream) = 0;
  // The width and height LoadFromStream would give, from the header alone: nothing is
  // decoded or kept, and a damaged header raises what LoadFromStream raises. Nothing
  // when the class cannot tell. The stream is left somewhere past the header.
  virtual std::optional<TPictureDimensions> ReadDimensions(TStream& Stream);
  virtual void SaveToStream(TStream& Stream) = 0;
  virtual void LoadFromFile(const std::string& FileName);
  virtual void SaveToFile(const std::string& FileName);
  virtual void LoadFromClipboardFormat(TClipboardFormat Format, const TClipboardData* Data,
                                       const TPalette* Palette);
  virtual void SaveToClipboardFormat(TClipboardFormat& Format, TClipboardData& Data,
                                     TPaletteHandle& Palette);

  // The picture's palette, or none.
  virtual const TPalette* GetPalette() const { return nullptr; }
  virtual void SetPalette(const TPalette* /*Value*/) {}
  virtual bool GetTransparent() const { return Transparent_; }
  virtual void SetTransparent(bool Value);
  bool Transparent() const { return GetTransparent(); }

  // Same class and same saved bytes.
  virtual bool Equals(TGraphic& Other);

  bool Modified() const { return Modified_; }
  void SetModified(bool Value);
  bool PaletteModified() const { return PaletteModified_; }
  void SetPaletteModified(bool Value) { PaletteModified_ = Value; }

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

  // Raises OnChange (and marks the picture modified).
  virtual void Changed(TObject* Sender);
  void Changed() { Changed(this); }
  virtual void Progress(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                        const TRect& R, const std::string& Msg);

private:
  bool Transparent_ = false;
  bool Modified_ = false;
  bool PaletteModified_ = false;
};

}  // namespace colvarin
