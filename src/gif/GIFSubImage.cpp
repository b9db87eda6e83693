/*
 * Holds a frame's position, size, flags and colour indexes, and moves frames between memory and
 * the GIF byte stream. Loading goes from the frame list to a frame, which reads its extensions,
 * descriptor and local colour map before it decodes the pixels, because decoding needs the size
 * and the transparent index; saving writes these parts in the same order. Width and height
 * determine the number of pixel bytes, so a resize drops or remakes the pixels and discards the
 * bitmap and mask cached from them.
 */
#include "gif/GIFSubImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "gif/GIFDecoder.h"
#include "gif/FrameEncoding.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "gif/GIFSizeLimit.h"
#include "platform/Bitmap.h"
#include "platform/ByteOrder.h"
#include "platform/HugePages.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

TGIFSubImage::TGIFSubImage(TGIFImage* Picture)
    : TGIFItem(Picture), LocalMap_(this), Extensions_(Picture, this) {}

TGIFSubImage::~TGIFSubImage() {
  if (Picture_) Picture_->Images().Remove(this);
  // Emptied while all members are still alive: a control extension updates ControlBlock_ and
  // Transparent_ when it is destroyed, and both are declared after Extensions_, so they would
  // already be gone when that list's own destructor ran.
  Extensions_.Clear();
}

void TGIFSubImage::Clear() {
  Extensions_.Clear();
  LocalMap_.Clear();
  FreePixels();
  CodeSize_ = 0;
  // An empty frame never grows the logical screen, so the size goes to 0 directly: a
  // frame read outside the screen must be destroyable without touching the picture.
  Descriptor_.Width = 0;
  Descriptor_.Height = 0;
  FreeFrameBitmap();
}

void TGIFSubImage::FreeFrameBitmap() {
  FrameBitmap_.reset();
  FrameMask_.reset();
  MaskNeeded_ = true;
}

TGIFGraphicControlExtension& TGIFSubImage::EnsureControlBlock() {
  if (TGIFGraphicControlExtension* gce = ControlBlock()) return *gce;
  auto block = std::make_unique<TGIFGraphicControlExtension>(this);
  // The reference is taken before the move, which leaves block null; the extension itself stays at
  // the same address.
  TGIFGraphicControlExtension& result = *block;
  Extensions_.Add(std::move(block));
  return result;
}

int TGIFSubImage::TransparentIndex() const { return Transparent() ? ControlBlock()->TransparentIndex() : -1; }

bool TGIFSubImage::PixelsEmpty() const { return PixelData_.empty() || Width() == 0 || Height() == 0; }

void TGIFSubImage::SetFrameBounds(int NewLeft, int NewTop, int NewWidth, int NewHeight) {
  PlaceFrame(NewLeft, NewTop, NewWidth, NewHeight, true);
}

// The limit is checked before anything is stored, so a frame that is refused keeps its old bounds
// and pixels. A mere move also keeps the pixels. With MakePixels false a resized frame is left
// without pixels until EnsurePixels or AllocatePixels makes them.
void TGIFSubImage::PlaceFrame(int NewLeft, int NewTop, int NewWidth, int NewHeight, bool MakePixels) {
  CheckGIFSize(int64_t{NewLeft} + NewWidth, int64_t{NewTop} + NewHeight);
  const bool resized = NewWidth != Width() || NewHeight != Height();
  Descriptor_.Left = static_cast<uint16_t>(NewLeft);
  Descriptor_.Top = static_cast<uint16_t>(NewTop);
  Descriptor_.Width = static_cast<uint16_t>(NewWidth);
  Descriptor_.Height = static_cast<uint16_t>(NewHeight);
  if (resized) {
    FreeFrameBitmap();
    if (MakePixels)
      AllocatePixels();
    else
      FreePixels();
  }
  if (!Picture_) return;
  bool exceeded = false;
  if (Picture_->Width() < Left() + Width()) {
    // A screen width of 0 counts as not set yet and grows silently. Otherwise the growth is
    // reported: on a screen 100 wide, a frame at 80 that is 50 wide gives a warning and a screen
    // 130 wide.
    if (Picture_->Width() > 0) {
      ReportWarning(1, sBadWidth);
      exceeded = true;
    }
    Picture_->SetWidth(Left() + Width());
  }
  if (Picture_->Height() < Top() + Height()) {
    if (Picture_->Height() > 0) {
      ReportWarning(1, sBadHeight);
      exceeded = true;
    }
    Picture_->SetHeight(Top() + Height());
  }
  if (exceeded) ReportWarning(1, sScreenSizeExceeded);
}

void TGIFSubImage::SetInterlaced(bool Value) {
  if (Value)
    Descriptor_.PackedFields |= 0x40;
  else
    Descriptor_.PackedFields &= static_cast<uint8_t>(~0x40);
}

TGIFFileVersion TGIFSubImage::FileVersion() const {
  return LocalMap_.Sorted() || Extensions_.Count() > 0 ? fv89a : fv87a;
}

TGIFColorMap& TGIFSubImage::ActiveMap() {
  if (LocalMap_.Count() > 0) return LocalMap_;
  if (Picture_ && Picture_->GlobalColorMap().Count() > 0) return Picture_->GlobalColorMap();
  return LocalMap_;
}

void TGIFSubImage::AllocatePixels() {
  FreePixels();
  // Multiplied in 64 bits, since 65535 x 65535 does not fit an int.
  const int64_t size = static_cast<int64_t>(Width()) * Height();
  if (size == 0) return;
  PixelData_ = TZeroedBuffer(size);
  // Every pixel is written: a large frame faults in huge pages as it is.
  AdviseHugePages(PixelData_);
}

void TGIFSubImage::SetPixelData(std::span<const uint8_t> Pixels) {
  if (Pixels.size() != static_cast<size_t>(Width()) * static_cast<size_t>(Height()))
    throw GIFException(sBadPixelCoordinates);
  if (Pixels.empty()) {
    FreePixels();
  } else {
    // The copy is finished before PixelData_ is replaced, so Pixels may be a view of this frame's
    // own pixels, and a failed allocation leaves the old ones in place.
    TZeroedBuffer copy(static_cast<int64_t>(Pixels.size()));
    std::memcpy(copy.data(), Pixels.data(), Pixels.size());
    PixelData_ = std::move(copy);
  }
  FreeFrameBitmap();
}

void TGIFSubImage::FreePixels() {
  Encoding_.reset();
  PixelData_ = TZeroedBuffer();
}

void TGIFSubImage::EnsurePixels() {
  if (PixelData_.empty()) AllocatePixels();
  // Still empty after allocating means that a side is 0, so there is no row a caller could be
  // given.
  if (PixelData_.empty()) throw GIFException(sEmptyImage);
}

uint8_t* TGIFSubImage::ScanRow(int Y) {
  if (Y < 0 || Y >= Height()) throw GIFException(sBadPixelCoordinates);
  EnsurePixels();
  return PixelData_.data() + static_cast<size_t>(Y) * static_cast<size_t>(Width());
}

uint8_t TGIFSubImage::PixelAt(int X, int Y) {
  if (X < 0 || X >= Width()) throw GIFException(sBadPixelCoordinates);
  // ScanRow checks Y and makes zeroed pixels if there are none, so even this read can allocate. X
  // is checked above because a too large one would land in a following row.
  return ScanRow(Y)[X];
}

// The rendered bitmap's own palette comes first, then the cached one. A dithering picture gives
// the frame the web cube even if it has a local map. The picture's palette is passed on without
// being cached, since LocalPalette_ owns what it holds.
const TPalette* TGIFSubImage::GetPalette() {
  if (FrameBitmap_ && FrameBitmap_->GetPalette()) return FrameBitmap_->GetPalette();
  if (LocalPalette_) return LocalPalette_.get();
  if (Picture_ && Picture_->ShouldDither()) {
    LocalPalette_ = WebCubePalette();
    return LocalPalette_.get();
  }
  if (LocalMap_.Count() == 0) return Picture_ ? Picture_->GetPalette() : nullptr;
  LocalPalette_ = LocalMap_.CreatePaletteHandle();
  return LocalPalette_.get();
}

void TGIFSubImage::SetPalette(std::unique_ptr<TPalette> Value) {
  if (Value.get() == LocalPalette_.get()) return;
  // Value is null after the move below; this pointer stays valid because LocalPalette_ then owns
  // the palette.
  const TPalette* handle = Value.get();
  LocalPalette_ = std::move(Value);
  if (FrameBitmap_) {
    const TPalette* current = FrameBitmap_->GetPalette();
    // Palettes are compared by content, so an equal one in another object keeps the rendered
    // bitmap and triggers no change notice.
    const bool same = (current == nullptr && handle == nullptr) ||
                      (current != nullptr && handle != nullptr && *current == *handle);
    if (!same) {
      FrameBitmap_.reset();
      if (Picture_) {
        Picture_->SetPaletteModified(true);
        Picture_->Changed(Picture_);
      }
    }
  }
}

void TGIFSubImage::PrepareDescriptor() {
  if (LocalMap_.Count() == 0) {
    Descriptor_.PackedFields &= static_cast<uint8_t>(~(0x80 | 0x20 | 0x07));
  } else {
    uint8_t flags = 0x80;
    if (LocalMap_.Sorted()) flags |= 0x20;
    // The field holds the bits less one: a table of 5 bits is stored as 4, and LoadFromStream gets
    // 2 << 4 = 32 entries back.
    flags |= static_cast<uint8_t>((LocalMap_.TableBits() - 1) & 7);
    Descriptor_.PackedFields = flags;
  }
}

void TGIFSubImage::Encode(TStream& Stream) {
  int bits, limit;
  if (LocalMap_.Count() > 0) {
    bits = LocalMap_.TableBits();
    limit = LocalMap_.Count();
  } else {
    bits = Picture_ ? Picture_->MaxBitsPerPixel() : 8;
    limit = 1 << bits;
  }
  // A set code size replaces the table's bits and can only lower the limit: with 20 entries, code
  // size 4 gives min(20, 16) = 16, while code size 6 leaves 20.
  if (CodeSize_ > 0) {
    bits = CodeSize_;
    limit = std::min(limit, 1 << bits);
  }
  const TCompressionKind kind = Picture_ ? Picture_->CompressionKind : ckLZW;
  // Data compressed during the import is written again only if the settings, the size and the
  // pixels still match. An interlaced frame goes to the encoder, as its rows are stored in another
  // order.
  if (Encoding_ && !Interlaced() && Encoding_->Fits({bits, limit, kind, Width(), Height()}, PixelData_)) {
    Encoding_->WriteTo(Stream);
    return;
  }
  auto encoder = CreateEncoder(kind);
  if (Picture_) {
    encoder->OnWarning = Picture_->WarningHandler();
    encoder->KeptTable = Picture_->SavingTable();
  }
  encoder->EncodeFrame(Stream, bits, limit, PixelData_.empty() ? nullptr : PixelData_.data(), Interlaced(),
                       Height(), Width());
}

void TGIFSubImage::SaveToStream(TStream& Stream) {
  Extensions_.SaveToStream(Stream);
  // A frame without pixels still writes its extensions, but neither descriptor nor image data;
  // LoadFromStream accepts such a frame when the trailer follows.
  if (PixelsEmpty()) return;
  // Must come before the bytes are gathered, because it sets the PackedFields copied into them.
  PrepareDescriptor();
  uint8_t b[10] = {Descriptor_.Separator,
                   static_cast<uint8_t>(Descriptor_.Left), static_cast<uint8_t>(Descriptor_.Left >> 8),
                   static_cast<uint8_t>(Descriptor_.Top), static_cast<uint8_t>(Descriptor_.Top >> 8),
                   static_cast<uint8_t>(Descriptor_.Width), static_cast<uint8_t>(Descriptor_.Width >> 8),
                   static_cast<uint8_t>(Descriptor_.Height), static_cast<uint8_t>(Descriptor_.Height >> 8),
                   Descriptor_.PackedFields};
  Stream.WriteBuffer(b, 10);
  LocalMap_.SaveToStream(Stream);
  Encode(Stream);
}

void TGIFSubImage::Decode(TStream& Stream) {
  const int64_t size = static_cast<int64_t>(Width()) * Height();
  // The size is charged to the pixel budget before memory is taken for it, as the descriptor can
  // claim far more pixels than the stream has data for.
  if (Picture_)
    Picture_->ChargeLoadPixels(size, Width(), Height(), Stream);
  else
    TGIFImage::PixelBudgetFor(Stream.Size() - Stream.Position()).ChargePicture(size, Width(), Height());
  AllocatePixels();
  // Pixels that the data never reaches, because it ends early, stay transparent this way instead
  // of showing colour 0.
  if (Transparent() && !PixelData_.empty())
    std::memset(PixelData_.data(), ControlBlock()->TransparentIndex(), PixelData_.size());
  uint8_t codeSize;
  if (Stream.Read(&codeSize, 1) != 1) return;
  TGIFLZWDecoder decoder(Stream, codeSize, Picture_ ? Picture_->WarningHandler() : TGIFWarning());
  if (PixelData_.empty()) {
    decoder.NextValue();
    return;
  }
  const int width = Width(), height = Height();
  bool complete;
  if (!Interlaced()) {
    complete = decoder.Fill(PixelData_.data(), size) == size;
  } else {
    complete = true;
    // The four interlace passes. For a height of 10 they fill rows 0 and 8, then 4, then 2 and 6,
    // then 1, 3, 5, 7 and 9. A row that comes up short ends both loops.
    static constexpr int kFirst[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4 && complete; ++pass)
      for (int row = kFirst[pass]; row < height && complete; row += kStep[pass])
        complete = decoder.Fill(PixelData_.data() + static_cast<int64_t>(row) * width, width) == width;
  }
  // After the last pixel the end code normally follows: consuming it skips the rest of
  // the data up to its terminator. Codes beyond the last pixel are skipped the same way,
  // so they are never read as blocks. After an early end the stream is already there.
  if (complete && decoder.NextValue() != -2) decoder.SkipToTerminator();
}

void TGIFSubImage::LoadFromStream(TStream& Stream) {
  Clear();
  Extensions_.LoadFromStream(Stream, this);
  const int next = ReadByteOrEnd(Stream);
  if (next < 0) return;
  // Only a peek: the byte is either the first of the ten descriptor bytes read below or one the
  // frame list has to see itself.
  Stream.Seek(-1, TSeekOrigin::soCurrent);
  if (next == 0x3B || next == 0) return;
  std::array<uint8_t, 10> b;
  ReadExact(Stream, b.data(), b.size());
  Descriptor_.Separator = b[0];
  // The fields are stored directly, without SetFrameBounds, so reading a descriptor neither
  // allocates pixels nor grows the screen.
  Descriptor_.Left = LoadLE16(b, 1);
  Descriptor_.Top = LoadLE16(b, 3);
  Descriptor_.Width = LoadLE16(b, 5);
  Descriptor_.Height = LoadLE16(b, 7);
  Descriptor_.PackedFields = b[9];
  // One side of 0 is enough to replace both: 0 x 50 on a 320 x 200 screen becomes 320 x 200. This
  // must precede Decode, which sizes the pixels from these fields.
  if (Descriptor_.Width == 0 || Descriptor_.Height == 0) {
    if (Picture_) {
      Descriptor_.Width = static_cast<uint16_t>(Picture_->Width());
      Descriptor_.Height = static_cast<uint16_t>(Picture_->Height());
    }
    ReportWarning(1, sScreenSizeExceeded);
  }
  if (Descriptor_.PackedFields & 0x80) LocalMap_.LoadFromStream(Stream, 2 << (Descriptor_.PackedFields & 7));
  Decode(Stream);
  if (GIFModuleSettings().RenderOnLoad) RenderBitmap();
}

// Frame list.
void TGIFImageList::SaveToStream(TStream& Stream) {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    SubImage(i)->SaveToStream(Stream);
    // Counts finished frames, so three of them report 33, 67 and 100.
    if (Picture_)
      Picture_->Progress(this, TProgressStage::psRunning, static_cast<uint8_t>(MulDiv(i + 1, 100, count)), false,
                         TRect{}, sSaving);
  }
}

namespace {
// The first byte that is not 0, or -1 at the end of the stream.
int SkipZeros(TStream& Stream) {
  // The byte returned has been consumed, so a caller that wants it read as part of a block must
  // step back by one.
  int b;
  do b = ReadByteOrEnd(Stream);
  while (b == 0);
  return b;
}
}  // namespace

void TGIFImageList::LoadFromStream(TStream& Stream, TGIFImage* Parent) {
  int b = SkipZeros(Stream);
  if (b < 0) return;
  while (b != 0x3B) {
    // Puts the block's first byte back, since the frame reads its extensions and descriptor from
    // their start.
    Stream.Seek(-1, TSeekOrigin::soCurrent);
    if (b != 0x21 && b != 0x2C) {
      ReportWarning(1, sUnknownBlock);
      break;
    }
    auto frame = std::make_unique<TGIFSubImage>(Parent);
    frame->LoadFromStream(Stream);
    // Added only once it is read completely: if loading throws, this frame is destroyed and the
    // earlier ones stay in the list.
    Add(std::move(frame));
    if (Parent) {
      const int64_t size = Stream.Size();
      // Rounded to the nearest percent: position 5 of 8 gives (500 + 4) / 8 = 63. An unknown or
      // zero size counts as 100, which avoids dividing by 0.
      const int percent = size > 0 ? static_cast<int>((Stream.Position() * 100 + size / 2) / size) : 100;
      Parent->Progress(this, TProgressStage::psRunning, static_cast<uint8_t>(std::clamp(percent, 0, 100)),
                       GIFModuleSettings().RenderOnLoad, TRect{}, sLoading);
    }
    b = SkipZeros(Stream);
    // A stream that ends without a trailer is accepted with the frames read so far; no byte was
    // consumed, so nothing is put back.
    if (b < 0) return;
  }
  Stream.Seek(-1, TSeekOrigin::soCurrent);
}

}  // namespace colvarin
