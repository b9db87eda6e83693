// The GIF picture: header, frames, settings and caches.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gif/GIFException.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFHeader.h"
#include "gif/GIFSubImage.h"
#include "gif/GIFSettings.h"
#include "platform/Bitmap.h"
#include "platform/Graphic.h"
#include "platform/LoadBudget.h"

namespace colvarin {

class TBitmap;
class TCanvas;
class TGIFPainter;
class TGIFPainterClock;

// The 216-colour web cube: entry 36r + 6g + b is (51r, 51g, 51b).
std::unique_ptr<TPalette> WebCubePalette();

class TGIFImage : public TGraphic {
public:
  TGIFImage();
  ~TGIFImage() override;
  std::string ClassName() const override { return "TGIFImage"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TGIFImage>(); }

  void Clear();
  // A graphic becomes a new frame by conversion; anything else is refused.
  int Add(const TPersistent* Source);
  // Appends a frame made for this picture.
  int Add(std::unique_ptr<TGIFSubImage> Frame);

  TGIFImageList& Images() { return Frames_; }
  const TGIFImageList& Images() const { return Frames_; }
  TGIFHeader& Header() { return Header_; }
  const TGIFHeader& Header() const { return Header_; }
  TGIFGlobalColorMap& GlobalColorMap() { return Header_.GlobalMap(); }
  TColor ScreenBackgroundColor() { return GlobalColorMap().ColorAt(Header_.LogicalScreen.BackgroundColorIndex); }

  int GetWidth() const override { return Header_.LogicalScreen.ScreenWidth; }
  int GetHeight() const override { return Header_.LogicalScreen.ScreenHeight; }
  bool GetEmpty() const override { return Frames_.Count() == 0; }
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  bool Equals(TGraphic& Other) override { return &Other == this; }

  TGIFFileVersion FileVersion() const;
  int MaxColorResolution() const;
  int MaxBitsPerPixel() const;

  const TPalette* GetPalette() const override;
  void SetPalette(const TPalette* Value) override;
  // Takes ownership of a new cached palette (none: drops the cache).
  void SetPaletteHandle(std::unique_ptr<TPalette> Value);
  // Dithering when rendering: gdDither, and gdAutoDither clear or a palette display.
  bool ShouldDither() const;

  void LoadFromStream(TStream& Stream) override;
  // The logical screen, which is the picture's size.
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;
  void LoadFromClipboardFormat(TClipboardFormat Format, const TClipboardData* Data,
                               const TPalette* Palette) override;
  void SaveToClipboardFormat(TClipboardFormat& Format, TClipboardData& Data,
                             TPaletteHandle& Palette) override;

  void Assign(const TPersistent* Source) override;
  // Assign of a bitmap that is used up on the way (TGIFSubImage::ConsumeBitmap).
  void ConsumeBitmap(TBitmap&& Bitmap);
  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  void DrawTiled(TCanvas& Canvas, const TRect& Rect, TBitmap& Bitmap);
  // The whole logical screen as a bitmap (a cache); none for an empty picture.
  TBitmap* RenderedBitmap();
  void FreeRenderedBitmap();

  // Painters: the animation of pictures with several frames.
  TGIFPainter* StartPainter(TGIFPainter** Slot, TCanvas& Canvas, TGIFPaintOptions Options, const TRect& Rect);
  void StopActivePainter();
  void StopAllPainters();
  // Tells every painter still listed that the picture is going away.
  void DetachPainters();

  // Makes the picture smaller without changing how it looks (Bits and Dither are unused).
  void OptimizeFrames(TGIFOptimizeOptions Options, TReductionMethod Method, int Bits, TDitherKind Dither);

  virtual void ReportWarning(TObject* Sender, int Severity, const std::string& Message);
  // The picture's warning handler, as handed to encoders and writers.
  TGIFWarning WarningHandler();

  // Settings, copied from the module defaults.
  TGIFPaintOptions PaintOptions = GIFImageDefaultPaintOptions;
  TReductionMethod ReductionMethod = GIFImageDefaultColorReduction;
  int PaletteBits = GIFImageDefaultColorReductionBits;
  TDitherKind DitherKind = GIFImageDefaultDitherMode;
  TCompressionKind CompressionKind = GIFImageDefaultCompression;
  // Threads a conversion may use, the caller's included (0: one per core; 1: the
  // caller's alone); a folder run converting several files at once shares the
  // cores out. The bytes do not depend on it.
  int ConversionThreads = 0;
  TThreadPriority PainterPriority = GIFImageDefaultThreadPriority;
  int SpeedPercent = GIFImageDefaultAnimationSpeed;
  TColor PaintBackground = GIFImageDefaultPaintBackground;
  TGIFWarning OnFormatWarning;
  TNotifyEvent OnPaintStart, OnPaintFrame, OnPaintFrameDone, OnPaintLoop, OnPaintEnd;

  // The clock painters time frames with; none: the system clock (tests give a virtual one).
  TGIFPainterClock* PainterClock = nullptr;
  // The painter started by drawing, if any (read under the Painters lock).
  TGIFPainter* ActivePainter();
  // How many painters are alive.
  int PainterCount();

  // The most pixels one load may allocate, screen and frames together; the budget is also
  // held to what the file could fill. A caller that wants less (a fuzzer, a preview) lowers it.
  int64_t MaxLoadPixels = kMaxBitmapBytes;
  // The pixels a stream of this many bytes may decode to.
  static TLoadBudget PixelBudgetFor(int64_t StreamBytes);
  // Takes Pixels from the budget of the stream being read (raises EOutOfMemory beyond it).
  // A frame read on its own, outside the picture's LoadFromStream, has a budget of its own.
  void ChargeLoadPixels(int64_t Pixels, int Width, int Height, TStream& Stream);
  // The string table the frames share while the picture is saved (none otherwise).
  std::unique_ptr<TLZWCodeTable>* SavingTable() { return Saving_ ? &SavingTable_ : nullptr; }

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  friend class TGIFPainter;
  // Starts the painter of Draw and shows its first frame.
  void DrawAnimated(TCanvas& Canvas, const TRect& Rect);
  TGIFImageList Frames_;
  TGIFHeader Header_;
  // Re-entrance guards of drawing and of GetPalette.
  bool DrawBusy_ = false;
  mutable bool PaletteBusy_ = false;
  mutable std::unique_ptr<TPalette> CachedPalette_;
  std::unique_ptr<TBitmap> RenderedBitmap_;
  // Live painters; the lock is re-entrant for the thread that holds it and also guards
  // ActivePainter_.
  TThreadList<TGIFPainter*> Painters_;
  TGIFPainter* ActivePainter_ = nullptr;
  // Pixels still allowed while one stream is read (damaged files must not make the
  // reader allocate without bound); -1 when no picture is being read.
  std::optional<TLoadBudget> LoadPixelBudget_;
  bool Saving_ = false;
  std::unique_ptr<TLZWCodeTable> SavingTable_;
};

}  // namespace colvarin
