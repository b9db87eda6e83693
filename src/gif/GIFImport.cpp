// Turning pictures into GIF frames: copies between GIF pictures, and the import of
// bitmaps and other graphics.
#include <cstring>

#include "gif/ColorReduction.h"
#include "gif/FrameEncoding.h"
#include "gif/GIFImage.h"
#include "gif/ImportMasks.h"
#include "gif/ImportRows.h"
#include "platform/Bitmap.h"
#include "platform/Icon.h"
#include "platform/Metafile.h"
#include "platform/Picture.h"

namespace colvarin {

namespace {

void ReportConverting(TGIFSubImage& Frame, TProgressStage Stage, int Percent, bool Redraw = false) {
  if (TGIFImage* picture = Frame.Picture())
    picture->Progress(picture, Stage, static_cast<uint8_t>(Percent), Redraw, TRect{}, sConverting);
}

// Fills the frame from its FrameBitmap with the importer of its pixel format.
void ImportFrameBitmap(TGIFSubImage& Frame) {
  TBitmap& bitmap = *Frame.FrameBitmap();
  TPixelFormat format = bitmap.PixelFormat();
  if (format != pf1bit && format != pf4bit && format != pf8bit) format = pf24bit;
  TDIBReader reader(bitmap, format);
  const int height = Frame.Height();
  const TRowProgress progress = [&](int Row) {
    if (Row % 32 == 0) ReportConverting(Frame, TProgressStage::psRunning, MulDiv(Row, 100, height));
  };
  switch (format) {
    case pf1bit: ImportRows1(Frame, reader, progress); break;
    case pf4bit: ImportRows4(Frame, reader, progress); break;
    case pf8bit: ImportRows8(Frame, reader, progress); break;
    default: ImportRows24(Frame, reader, progress); break;
  }
}

}  // namespace

void TGIFImage::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (Source == nullptr) {
    Clear();
    return;
  }
  if (const auto* source = dynamic_cast<const TGIFImage*>(Source)) {
    Clear();
    OnProgress = source->OnProgress;
    OnFormatWarning = source->OnFormatWarning;
    try {
      Progress(this, TProgressStage::psStarting, 0, false, TRect{}, sCopying);
      try {
        Header_.Assign(&source->Header_);
        PainterPriority = source->PainterPriority;
        PaintBackground = source->PaintBackground;
        PaintOptions = source->PaintOptions;
        ReductionMethod = source->ReductionMethod;
        DitherKind = source->DitherKind;
        OnPaintStart = source->OnPaintStart;
        OnPaintFrame = source->OnPaintFrame;
        OnPaintFrameDone = source->OnPaintFrameDone;
        OnPaintLoop = source->OnPaintLoop;
        OnPaintEnd = source->OnPaintEnd;
        const int count = source->Frames_.Count();
        for (int i = 0; i < count; ++i) {
          auto frame = std::make_unique<TGIFSubImage>(this);
          frame->Assign(source->Frames_.SubImage(i));
          Add(std::move(frame));
          Progress(this, TProgressStage::psRunning, static_cast<uint8_t>(MulDiv(i + 1, 100, count)), false,
                   TRect{}, sCopying);
        }
      } catch (...) {
        Progress(this, TProgressStage::psEnding, 0, false, TRect{}, sCopying);
        throw;
      }
      Progress(this, TProgressStage::psEnding, 100, false, TRect{}, sCopying);
    } catch (...) {
      OnProgress = nullptr;
      OnFormatWarning = nullptr;
      throw;
    }
    OnProgress = nullptr;
    OnFormatWarning = nullptr;
    return;
  }
  Clear();
  auto frame = std::make_unique<TGIFSubImage>(this);
  try {
    frame->Assign(Source);
  } catch (const EConvertError&) {
    frame.reset();
    TPersistent::Assign(Source);
    return;
  }
  Add(std::move(frame));
}

void TGIFImage::ConsumeBitmap(TBitmap&& Bitmap) {
  Clear();
  auto frame = std::make_unique<TGIFSubImage>(this);
  frame->ConsumeBitmap(std::move(Bitmap));
  Add(std::move(frame));
}

void TGIFSubImage::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (Source == nullptr) {
    Clear();
    return;
  }
  if (const auto* source = dynamic_cast<const TGIFSubImage*>(Source)) {
    Clear();
    // A frame that carries only extensions keeps them in the copy too.
    Descriptor_ = source->Descriptor_;
    CodeSize_ = source->CodeSize_;
    if (!source->PixelsEmpty()) {
      AllocatePixels();
      std::memcpy(PixelData_.data(), source->PixelData_.data(),
                  std::min(PixelData_.size(), source->PixelData_.size()));
    }
    LocalMap().Assign(&source->LocalMap());
    if (source->Extensions().Count() > 0) {
      TMemoryStream stream;
      const_cast<TGIFExtensionList&>(source->Extensions()).SaveToStream(stream);
      stream.SetPosition(0);
      Extensions().LoadFromStream(stream, this);
    }
    if (source->FrameBitmap_) {
      FrameBitmap_ = std::make_unique<TBitmap>();
      FrameBitmap_->Assign(source->FrameBitmap_.get());
    }
    return;
  }
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(Source)) {
    AssignBitmap(*bitmap);
    return;
  }
  if (const auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    AssignGraphic(*graphic);
    return;
  }
  if (const auto* picture = dynamic_cast<const TPicture*>(Source)) {
    Assign(picture->Graphic());
    return;
  }
  TGIFItem::Assign(Source);
}

void TGIFSubImage::AssignBitmap(const TBitmap& Bitmap) {
  // Only read: a 24-bit bitmap needs no conversion, and other formats are reduced from a copy.
  ImportBitmap(const_cast<TBitmap&>(Bitmap), false);
}

void TGIFSubImage::ConsumeBitmap(TBitmap&& Bitmap) {
  try {
    ImportBitmap(Bitmap, true);
  } catch (...) {
    Bitmap.FreeImage();
    throw;
  }
  Bitmap.FreeImage();
}

void TGIFSubImage::ImportBitmap(TBitmap& Bitmap, bool UseUp) {
  Clear();
  if (Bitmap.Empty()) return;
  // The pixels are made once the palette is known; not holding them meanwhile
  // lowers the peak of the reduction.
  PlaceFrame(0, 0, Bitmap.Width(), Bitmap.Height(), false);
  // Taken first: the picture's rows may be gone once they are reduced.
  const std::unique_ptr<TBitmap> mask = Bitmap.Transparent() ? Bitmap.CreateMask() : nullptr;

  const TPixelFormat format = Bitmap.PixelFormat();
  const TReductionMethod method = Picture_ ? Picture_->ReductionMethod : GIFImageDefaultColorReduction;
  const TDitherKind dither = Picture_ ? Picture_->DitherKind : GIFImageDefaultDitherMode;
  const int bits = Picture_ ? Picture_->PaletteBits : GIFImageDefaultColorReductionBits;
  const int threads = Picture_ ? Picture_->ConversionThreads : 0;
  std::unique_ptr<TBackgroundFrameEncoder> encoder;
  // The caller's bitmap is left in its own format; the reduction works on a 24-bit copy.
  TBitmap work;
  TBitmap* truecolour = &Bitmap;
  if (format == pf1bit || format == pf4bit || format == pf8bit) {
    if (UseUp) {
      // Taken over instead of copied; marked as a copy would be.
      FrameBitmap_ = std::make_unique<TBitmap>(std::move(Bitmap));
      FrameBitmap_->SetPaletteModified(true);
    } else {
      FrameBitmap_ = std::make_unique<TBitmap>();
      FrameBitmap_->Assign(&Bitmap);
    }
  } else {
    // The reduced picture's colour table has 256 entries, so the local map made from
    // it will too: the rows can be compressed for 8 bits while they are dithered.
    if (method != rdNone && threads != 1 && TBackgroundFrameEncoder::WorthIt(Width(), Height()))
      encoder = std::make_unique<TBackgroundFrameEncoder>(
          TEncodingParams{8, 256, Picture_ ? Picture_->CompressionKind : ckLZW, Width(), Height()});
    if (format != pf24bit) {
      work.Assign(&Bitmap);
      work.SetPixelFormat(pf24bit);
      truecolour = &work;
    }
    // Without a palette the import collects the picture's own colours from a copy.
    if (method == rdNone) FrameBitmap_ = ReduceBitmapColors(*truecolour, method, dither, nullptr, bits);
  }

  bool started = false;
  const auto start = [&] {
    started = true;
    ReportConverting(*this, TProgressStage::psStarting, 0);
  };
  try {
    if (!FrameBitmap_) {
      // Dithered straight into the pixels: no reduced bitmap is made beside them. The
      // frame's bitmap is built from the pixels when the frame is drawn.
      const int height = Height();
      TIndexTarget target;
      target.Allocate = [this] {
        AllocatePixels();
        return PixelData();
      };
      target.Rows = encoder.get();
      target.Progress = [&](int Row) {
        if (Row == 0) start();
        if (Row % 32 == 0) ReportConverting(*this, TProgressStage::psRunning, MulDiv(Row, 100, height));
      };
      target.ReleaseSource = UseUp || truecolour == &work;
      const TPaletteHandle table =
          ReduceBitmapToIndexes(*truecolour, method, dither, nullptr, bits, target, threads);
      if (table)
        LocalMap().LoadFromPalette(table.get());
      else
        // Nothing came out: the import of the empty result raises as it always did.
        FrameBitmap_ = std::make_unique<TBitmap>();
    }
    if (FrameBitmap_) {
      AllocatePixels();
      start();
      ImportFrameBitmap(*this);
    }
    ApplyMaskHandle(mask.get());
  } catch (...) {
    if (started) ReportConverting(*this, TProgressStage::psEnding, 0);
    throw;
  }
  if (encoder) Encoding_ = encoder->Take();
  ReportConverting(*this, TProgressStage::psEnding, 100, Picture_ && Picture_->PaletteModified());
}

void TGIFSubImage::AssignGraphic(const TGraphic& Graphic) {
  Clear();
  if (Graphic.Empty()) return;
  const auto* icon = dynamic_cast<const TIcon*>(&Graphic);
  const auto* metafile = dynamic_cast<const TMetafile*>(&Graphic);
  {
    TBitmap bitmap;
    if (icon || metafile) {
      try {
        RenderGraphicOnBitmap(bitmap, Graphic);
      } catch (const Exception&) {
        bitmap.Assign(&Graphic);
      }
    } else {
      try {
        bitmap.Assign(&Graphic);
      } catch (const Exception&) {
        RenderGraphicOnBitmap(bitmap, Graphic);
      }
    }
    // Drawn for the frame alone: its rows may go as they are reduced.
    ConsumeBitmap(std::move(bitmap));
  }
  if (icon) ApplyIconMask(*this, *icon);
  if (metafile) ApplyMetafileMask(*this, *metafile);
}

}  // namespace colvarin
