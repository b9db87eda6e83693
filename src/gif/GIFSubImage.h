// One frame of a GIF picture: descriptor, local colour map, extensions and pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gif/GIFColorMap.h"
#include "gif/GIFExtension.h"
#include "gif/GIFItem.h"
#include "platform/Types.h"
#include "platform/ZeroedBuffer.h"

namespace colvarin {

class TBitmap;
class TCanvas;
class TGraphic;
class TGIFGraphicControlExtension;
class TFrameEncoding;

// The ten bytes of the image descriptor, as in the file.
struct TGIFImageDescriptor {
  uint8_t Separator = 0x2C;
  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t PackedFields = 0;
};

class TGIFSubImage : public TGIFItem {
public:
  explicit TGIFSubImage(TGIFImage* Picture);
  // Leaves the picture's frame list first.
  ~TGIFSubImage() override;
  std::string ClassName() const override { return "TGIFSubImage"; }

  void Clear();
  bool PixelsEmpty() const;
  bool Empty() const { return PixelsEmpty(); }

  int Left() const { return Descriptor_.Left; }
  int Top() const { return Descriptor_.Top; }
  int Width() const { return Descriptor_.Width; }
  int Height() const { return Descriptor_.Height; }
  void SetLeft(int Value) { SetFrameBounds(Value, Top(), Width(), Height()); }
  void SetTop(int Value) { SetFrameBounds(Left(), Value, Width(), Height()); }
  void SetWidth(int Value) { SetFrameBounds(Left(), Top(), Value, Height()); }
  void SetHeight(int Value) { SetFrameBounds(Left(), Top(), Width(), Value); }
  TRect BoundsRect() const { return {Left(), Top(), Left() + Width(), Top() + Height()}; }
  // Stores the bounds, reallocating (zeroed) pixels on a size change, and grows the
  // logical screen when the frame sticks out of it.
  void SetFrameBounds(int Left, int Top, int Width, int Height);
  bool Interlaced() const { return (Descriptor_.PackedFields & 0x40) != 0; }
  void SetInterlaced(bool Value);

  TGIFFileVersion FileVersion() const override;
  int ColorResolution() const { return LocalMap_.TableBits() - 1; }
  int BitsPerPixel() const { return LocalMap_.TableBits(); }
  TGIFLocalColorMap& LocalMap() { return LocalMap_; }
  const TGIFLocalColorMap& LocalMap() const { return LocalMap_; }
  // The local map when it has entries, else the global one when it has, else the local one.
  TGIFColorMap& ActiveMap();
  TGIFExtensionList& Extensions() { return Extensions_; }
  const TGIFExtensionList& Extensions() const { return Extensions_; }

  // Pixels: Width x Height palette indexes, rows top to bottom, no padding. The span
  // holds exactly Width x Height bytes, or none while the frame has no pixels.
  std::span<uint8_t> PixelData() { return PixelData_; }
  std::span<const uint8_t> PixelData() const { return PixelData_; }
  int PixelDataSize() const { return static_cast<int>(PixelData_.size()); }
  // Replaces every pixel; Pixels must hold exactly Width x Height bytes.
  void SetPixelData(std::span<const uint8_t> Pixels);
  void AllocatePixels();
  void FreePixels();
  void EnsurePixels();
  uint8_t* ScanRow(int Y);
  uint8_t PixelAt(int X, int Y);

  // The first graphic control extension created for the frame, or none: it governs
  // the frame, and once it is gone the frame has none, even if another remains.
  TGIFGraphicControlExtension* ControlBlock() { return ControlBlock_; }
  const TGIFGraphicControlExtension* ControlBlock() const { return ControlBlock_; }
  // The control block, added after the other extensions when the frame has none.
  TGIFGraphicControlExtension& EnsureControlBlock();
  // Set by any control block read or set with its transparency flag, cleared by one
  // set without it or destroyed with it; the index is the control block's, so a frame
  // without one is never transparent.
  bool Transparent() const { return Transparent_ && ControlBlock_ != nullptr; }
  // The transparent index when the frame is transparent, else -1.
  int TransparentIndex() const;

  // The frame's palette: cached from the local map, else the picture's.
  const TPalette* GetPalette();
  void SetPalette(std::unique_ptr<TPalette> Value);
  void SetPalette(std::nullptr_t) { SetPalette(std::unique_ptr<TPalette>()); }

  void PrepareDescriptor();
  // The LZW code size of the image data; 0: the bits of the colour table (the
  // picture's largest one for a frame without its own). The optimiser sets the
  // smallest that holds every pixel.
  int CodeSize() const { return CodeSize_; }
  void SetCodeSize(int Bits) { CodeSize_ = Bits; }
  // Compresses the pixels with the picture's compression kind.
  void Encode(TStream& Stream);
  // Reads one image data section into the pixels.
  void Decode(TStream& Stream);
  void SaveToStream(TStream& Stream) override;
  void LoadFromStream(TStream& Stream) override;

  // Copies from another frame, a bitmap, a graphic or a picture container.
  void Assign(const TPersistent* Source) override;

  // Rendering: the frame as a palette bitmap and its transparency mask (caches).
  TBitmap* RenderBitmap();
  std::unique_ptr<TBitmap> BuildBitmap();
  std::unique_ptr<TBitmap> BuildDitheredBitmap();
  bool MaskAvailable();
  TRect ScaleToTarget(const TRect& Dest) const;
  void PaintOnto(TCanvas& Canvas, const TRect& Dest, bool Tile, bool Transparent);
  void StretchPaintTo(TCanvas& Canvas, const TRect& Dest, bool Tile, bool Transparent);
  // Optimisation of one frame: the crop to what is not transparent, the merge that makes
  // transparent the pixels equal to those of an earlier frame, and its helpers.
  void TrimTransparentBorder();
  void MergeWithPrevious(TGIFSubImage* Previous);
  bool HasRoomForTransparency() const;
  int ChooseTransparentIndex();
  // Whether any pixel holds Index.
  bool UsesIndex(int Index) const;

  // Import helpers: marks the mask's non-zero pixels transparent.
  void ApplyMask(const TBitmap& Mask);
  void ApplyMaskHandle(const TBitmap* Mask);
  // The import paths of Assign: a bitmap (reduced to a palette when it has more
  // than 8 bits a pixel), and any other graphic (drawn onto a bitmap first).
  void AssignBitmap(const TBitmap& Bitmap);
  void AssignGraphic(const TGraphic& Graphic);
  // AssignBitmap for a bitmap nobody needs afterwards: the rows of a true-colour
  // bitmap go back to the system as they are reduced, so the picture and the
  // frame's pixels are never held whole together. The bitmap is left empty.
  void ConsumeBitmap(TBitmap&& Bitmap);

  const TGIFImageDescriptor& Descriptor() const { return Descriptor_; }
  // Caches of rendering: the frame as a bitmap and its mask (one bit per pixel, a set
  // bit marks a transparent pixel).
  TBitmap* FrameBitmap() const { return FrameBitmap_.get(); }
  const TBitmap* FrameMask() const { return FrameMask_.get(); }
  bool MaskNeeded() const { return MaskNeeded_; }
  // Drops both caches; the next drawing builds them again.
  void FreeFrameBitmap();

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  // The work of both bitmap imports; UseUp lets the reduction give the rows back.
  void ImportBitmap(TBitmap& Bitmap, bool UseUp);
  // SetFrameBounds; on a size change the pixels are made again only with MakePixels.
  void PlaceFrame(int Left, int Top, int Width, int Height, bool MakePixels);

  TGIFImageDescriptor Descriptor_;
  // Zeroed without being written: a large frame made row by row costs its memory row by row.
  TZeroedBuffer PixelData_;
  std::unique_ptr<TBitmap> FrameBitmap_;
  std::unique_ptr<TBitmap> FrameMask_;
  bool MaskNeeded_ = true;
  std::unique_ptr<TPalette> LocalPalette_;
  TGIFLocalColorMap LocalMap_;
  TGIFExtensionList Extensions_;
  int CodeSize_ = 0;
  // Kept by the graphic control extensions as they are made, read, set and destroyed.
  friend class TGIFGraphicControlExtension;
  TGIFGraphicControlExtension* ControlBlock_ = nullptr;
  bool Transparent_ = false;
  // Image data compressed while the import made the pixels; used by Encode only
  // while it still fits the pixels.
  std::unique_ptr<TFrameEncoding> Encoding_;
};

class TGIFImageList : public TGIFList {
public:
  using TGIFList::TGIFList;
  std::string ClassName() const override { return "TGIFImageList"; }
  TGIFSubImage* SubImage(int Index) const { return static_cast<TGIFSubImage*>(Item(Index)); }
  int Add(std::unique_ptr<TGIFSubImage> Frame) { return TGIFList::Add(std::move(Frame)); }
  void SaveToStream(TStream& Stream) override;
  void LoadFromStream(TStream& Stream, TGIFImage* Parent);
};

}  // namespace colvarin
