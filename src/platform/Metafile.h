// Windows metafiles (.wmf with or without the placeable header, .emf): the
// bytes are kept as they are; drawing goes through a renderer that the
// desktop layer installs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/Graphic.h"

namespace colvarin {

class TMetafile;

// Plays a metafile into Rect of a canvas.
using TMetafileRenderer = std::function<void(const TMetafile& Metafile, TCanvas& Canvas, const TRect& Rect)>;

// Installs the process-wide renderer (an empty function removes it); returns the previous one.
TMetafileRenderer SetMetafileRenderer(TMetafileRenderer Renderer);
bool HasMetafileRenderer();

class TMetafile : public TGraphic {
public:
  std::string ClassName() const override { return "TMetafile"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TMetafile>(); }

  // Through the installed renderer; EInvalidGraphic when there is none.
  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  int GetWidth() const override { return Width_; }
  int GetHeight() const override { return Height_; }
  bool GetEmpty() const override { return Data_.empty(); }
  // The size the picture is shown at, in pixels; saving records it in the header.
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  // Metafiles paint only what they draw.
  bool GetTransparent() const override { return true; }

  // Reads one metafile from the stream's position; EInvalidGraphic "Le métafichier n'est pas valide"
  // when the header is not a metafile's or the records do not fit the stream.
  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  // An enhanced metafile as it is; a Windows metafile always with a placeable header.
  void SaveToStream(TStream& Stream) override;
  void Assign(const TPersistent* Source) override;

  bool Enhanced() const { return Enhanced_; }
  // The metafile's records as loaded: the whole EMF, or the WMF from its standard header on.
  std::span<const uint8_t> Data() const { return Data_; }
  // Units per inch of a Windows metafile (96 when the file had no placeable header).
  int Inch() const { return Inch_; }
  // The box a Windows metafile's drawing fills, in Inch() units: the placeable header's,
  // or the window extent from 0, 0 for a file without that header.
  TRect Box() const { return {Left_, Top_, Right_, Bottom_}; }

private:
  std::vector<uint8_t> Data_;
  bool Enhanced_ = false;
  int Width_ = 0;
  int Height_ = 0;
  int Inch_ = 96;
  // The placeable header's bounding box, in Inch_ units.
  int Left_ = 0;
  int Top_ = 0;
  int Right_ = 0;
  int Bottom_ = 0;
};

}  // namespace colvarin
