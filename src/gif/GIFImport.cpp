// Turning pictures into GIF frames: copies between GIF pictures, and the import of
// bitmaps and other graphics.
#include <cstring>

#include "gif/GIFImage.h"
#include "platform/Bitmap.h"

namespace colvarin {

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

void TGIFSubImage::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (Source == nullptr) {
    Clear();
    return;
  }
  if (const auto* source = dynamic_cast<const TGIFSubImage*>(Source)) {
    Clear();
    // A frame that carries only extensions keeps them in the copy too.
    Descriptor = source->Descriptor;
    Transparent = source->Transparent;
    if (!source->PixelsEmpty()) {
      AllocatePixels();
      std::memcpy(PixelData.data(), source->PixelData.data(),
                  std::min(PixelData.size(), source->PixelData.size()));
    }
    LocalMap().Assign(&source->LocalMap());
    if (source->Extensions().Count() > 0) {
      TMemoryStream stream;
      const_cast<TGIFExtensionList&>(source->Extensions()).SaveToStream(stream);
      stream.SetPosition(0);
      Extensions().LoadFromStream(stream, this);
    }
    if (source->FrameBitmap) {
      FrameBitmap = std::make_unique<TBitmap>();
      FrameBitmap->Assign(source->FrameBitmap.get());
    }
    return;
  }
  throw EInvalidGraphicOperation("GIF import is not built yet");
}

void TGIFSubImage::ApplyMask(const TBitmap&) { throw EInvalidGraphicOperation("GIF import is not built yet"); }

void TGIFSubImage::ApplyMaskHandle(const TBitmap*) {
  throw EInvalidGraphicOperation("GIF import is not built yet");
}

}  // namespace colvarin
