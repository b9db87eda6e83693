/*
 * Builds a GIF picture from its header and frames, and handles its size, palette, stream and
 * clipboard traffic. Two caches hang off that data, the rendered bitmap and the palette. An edit
 * that alters the look drops the rendered bitmap first and calls Changed afterwards, so that
 * nothing redraws from a stale rendering. Loading clears the picture, then reads header, frames
 * and trailer in that order under one pixel budget; saving writes the same three parts while the
 * frames share a string table.
 */
#include "gif/GIFImage.h"

#include <algorithm>

#include "gif/GIFException.h"
#include "gif/GIFSizeLimit.h"
#include "platform/Bitmap.h"
#include "platform/Clipboard.h"

namespace colvarin {

// The settings are built on first use and handed out by reference, so a change made through it
// shows in the next ShouldDither call.
TGIFModuleSettings& GIFModuleSettings() {
  static TGIFModuleSettings settings;
  return settings;
}

std::unique_ptr<TPalette> WebCubePalette() {
  std::vector<TPaletteEntry> entries;
  entries.reserve(216);
  // The nesting order fixes the index: r=1, g=2, b=3 lands at 36 + 12 + 3 = 51 and holds (51, 102,
  // 153). The largest step, 51 * 5 = 255, still fits a byte.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries.push_back({static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g), static_cast<uint8_t>(51 * b), 0});
  return std::make_unique<TPalette>(std::move(entries));
}

TGIFImage::TGIFImage() : Frames_(this), Header_(this) { Clear(); }

TGIFImage::~TGIFImage() {
  // Painters are stopped and detached while the frames still exist. The frames are then cleared by
  // hand because Frames_ is declared first and would otherwise be destroyed last, after the other
  // members of the picture.
  StopAllPainters();
  DetachPainters();
  OnChange = nullptr;
  OnProgress = nullptr;
  Frames_.Clear();
  RenderedBitmap_.reset();
}

void TGIFImage::Clear() {
  StopAllPainters();
  FreeRenderedBitmap();
  Frames_.Clear();
  Header_.GlobalMap().Clear();
  Header_.LogicalScreen.ScreenWidth = 0;
  Header_.LogicalScreen.ScreenHeight = 0;
  Header_.PrepareScreenDescriptor();
  // Comes after the rendering is freed, so that SetPaletteHandle has no bitmap to compare with.
  SetPalette(nullptr);
}

int TGIFImage::Add(std::unique_ptr<TGIFSubImage> Frame) {
  if (!Frame) throw GIFException(sUnsupportedClass);
  const int index = Frames_.Add(std::move(Frame));
  FreeRenderedBitmap();
  Changed(this);
  return index;
}

int TGIFImage::Add(const TPersistent* Source) {
  // A null Source fails the cast too and is refused. If the conversion below throws, the frame is
  // freed and the list is left as it was.
  if (dynamic_cast<const TGraphic*>(Source) == nullptr) throw GIFException(sUnsupportedClass);
  auto frame = std::make_unique<TGIFSubImage>(this);
  frame->Assign(Source);
  return Add(std::move(frame));
}

void TGIFImage::SetWidth(int Value) {
  CheckGIFSize(Value, 0);
  // All frames are checked before the screen changes, so a refusal alters nothing. A frame at Left
  // 10 with width 40 allows 50 but not 49.
  for (int i = 0; i < Frames_.Count(); ++i) {
    TGIFSubImage* f = Frames_.SubImage(i);
    if (f->Left() + f->Width() > Value) throw GIFException(sBadWidth);
  }
  if (Value != Header_.LogicalScreen.ScreenWidth) {
    Header_.LogicalScreen.ScreenWidth = static_cast<uint16_t>(Value);
    FreeRenderedBitmap();
    Changed(this);
  }
}

void TGIFImage::SetHeight(int Value) {
  CheckGIFSize(0, Value);
  for (int i = 0; i < Frames_.Count(); ++i) {
    TGIFSubImage* f = Frames_.SubImage(i);
    if (f->Top() + f->Height() > Value) throw GIFException(sBadHeight);
  }
  if (Value != Header_.LogicalScreen.ScreenHeight) {
    Header_.LogicalScreen.ScreenHeight = static_cast<uint16_t>(Value);
    FreeRenderedBitmap();
    Changed(this);
  }
}

// Takes the highest version among the frames, relying on the enum's order, and stops at fv89a. A
// picture without frames gives fvUnknown.
TGIFFileVersion TGIFImage::FileVersion() const {
  TGIFFileVersion version = fvUnknown;
  for (int i = 0; i < Frames_.Count(); ++i) {
    const TGIFFileVersion v = Frames_.SubImage(i)->FileVersion();
    if (v > version) version = v;
    if (version == fv89a) break;
  }
  return version;
}

int TGIFImage::MaxColorResolution() const {
  // Counted as bits minus one, as the GIF screen descriptor stores it: a global table of 8 bits
  // gives 7.
  int result = Header_.GlobalMap().TableBits() - 1;
  for (int i = 0; i < Frames_.Count(); ++i) result = std::max(result, Frames_.SubImage(i)->ColorResolution());
  return result;
}

int TGIFImage::MaxBitsPerPixel() const {
  int result = Header_.GlobalMap().TableBits();
  for (int i = 0; i < Frames_.Count(); ++i) result = std::max(result, Frames_.SubImage(i)->BitsPerPixel());
  return result;
}

bool TGIFImage::ShouldDither() const {
  return (PaintOptions & gdDither) && (!(PaintOptions & gdAutoDither) || GIFModuleSettings().PaletteDisplay);
}

const TPalette* TGIFImage::GetPalette() const {
  // Stops endless recursion if a call below comes back here. The nested call throws before it has
  // a guard of its own, so the flag stays set until the outer call ends.
  if (PaletteBusy_) throw GIFException(sNoColorTable);
  PaletteBusy_ = true;
  struct Guard {
    bool& Flag;
    ~Guard() { Flag = false; }
  } guard{PaletteBusy_};
  // The rendering's palette wins, then the cached one, the web cube when dithering, the global map
  // and last the first frame's. The caller gets a borrowed pointer and must not keep it across
  // changes to the picture.
  if (RenderedBitmap_ && RenderedBitmap_->GetPalette()) return RenderedBitmap_->GetPalette();
  if (CachedPalette_) return CachedPalette_.get();
  if (ShouldDither()) {
    CachedPalette_ = WebCubePalette();
    return CachedPalette_.get();
  }
  if (Header_.GlobalMap().Count() == 0)
    return Frames_.Count() > 0 ? Frames_.SubImage(0)->GetPalette() : nullptr;
  CachedPalette_ = Header_.GlobalMap().CreatePaletteHandle();
  return CachedPalette_.get();
}

void TGIFImage::SetPalette(const TPalette* Value) {
  if (Value == CachedPalette_.get()) return;
  // The caller keeps its palette; the picture stores a copy.
  SetPaletteHandle(Value ? std::make_unique<TPalette>(*Value) : nullptr);
}

void TGIFImage::SetPaletteHandle(std::unique_ptr<TPalette> Value) {
  if (Value.get() == CachedPalette_.get()) return;
  // Taken before the move, which leaves Value empty; the object itself lives on in CachedPalette_.
  const TPalette* handle = Value.get();
  CachedPalette_ = std::move(Value);
  if (RenderedBitmap_) {
    const TPalette* current = RenderedBitmap_->GetPalette();
    // Compared by value, so an equal palette in another object keeps the rendering and notifies
    // nobody.
    const bool same = (current == nullptr && handle == nullptr) ||
                      (current != nullptr && handle != nullptr && *current == *handle);
    if (!same) {
      FreeRenderedBitmap();
      SetPaletteModified(true);
      Changed(this);
    }
  }
}

void TGIFImage::ReportWarning(TObject* Sender, int Severity, const std::string& Message) {
  if (OnFormatWarning) OnFormatWarning(Sender, Severity, Message);
}

TGIFWarning TGIFImage::WarningHandler() {
  // Captures the picture itself, so the handler must not outlive it.
  return [this](TObject* Sender, int Severity, const std::string& Message) {
    ReportWarning(Sender ? Sender : this, Severity, Message);
  };
}

void TGIFImage::SaveToStream(TStream& Stream) {
  Progress(this, TProgressStage::psStarting, 0, false, TRect{}, sSaving);
  // A table of up to 2 MB for all the frames, freed once they are written.
  struct TSaving {
    TGIFImage& Picture;
    // While this is set, SavingTable() offers the shared slot; the destructor withdraws it on
    // failure as well.
    explicit TSaving(TGIFImage& P) : Picture(P) { Picture.Saving_ = true; }
    ~TSaving() {
      Picture.Saving_ = false;
      Picture.SavingTable_.reset();
    }
  } saving(*this);
  try {
    Header_.SaveToStream(Stream);
    Frames_.SaveToStream(Stream);
    TGIFTrailer trailer(this);
    trailer.SaveToStream(Stream);
  } catch (...) {
    Progress(this, TProgressStage::psEnding, 0, true, TRect{}, sSaving);
    throw;
  }
  Progress(this, TProgressStage::psEnding, 100, true, TRect{}, sSaving);
}

// 3000 bytes hold 8000 codes of 3 bits, or 32,768,000 pixels; 300 bytes would give 3,276,800, so
// the floor of 16,777,216 applies.
TLoadBudget TGIFImage::PixelBudgetFor(int64_t StreamBytes) {
  // One code of at least 3 bits gives at most 4096 pixels; a generous floor for small files.
  return TLoadBudget::ForInput(std::max<int64_t>(StreamBytes, 0) * 8 / 3, {4096, 0}, int64_t{16} << 20);
}

void TGIFImage::ChargeLoadPixels(int64_t Pixels, int Width, int Height, TStream& Stream) {
  // A damaged file must not make the reader allocate without bound. While the picture
  // reads a file its frames share one budget; a frame read on its own has its own.
  if (LoadPixelBudget_)
    LoadPixelBudget_->ChargePicture(Pixels, Width, Height);
  else
    PixelBudgetFor(Stream.Remaining()).ChargePicture(Pixels, Width, Height);
}

std::optional<TPictureDimensions> TGIFImage::ReadDimensions(TStream& Stream) {
  // A temporary header keeps Header_ from being overwritten. The stream is not moved back
  // afterwards, and a read error is thrown, not returned as an empty result.
  TGIFHeader header(this);
  header.LoadFromStream(Stream);
  return TPictureDimensions{header.LogicalScreen.ScreenWidth, header.LogicalScreen.ScreenHeight};
}

void TGIFImage::LoadFromStream(TStream& Stream) {
  Progress(this, TProgressStage::psStarting, 0, false, TRect{}, sLoading);
  try {
    // The old contents go before anything is read, so a failed load does not bring them back.
    Clear();
    const int64_t start = Stream.Position();
    // Frames are allocated in full even when their data is cut short, so a few bytes
    // could ask for gigabytes: beyond what the stream could hold, the file is refused.
    LoadPixelBudget_ = TLoadBudget(std::min(PixelBudgetFor(Stream.Size() - start).Left(), MaxLoadPixels));
    // Ends the shared budget on success and failure alike; otherwise a frame read later on its own
    // would draw on what was left.
    struct BudgetEnd {
      std::optional<TLoadBudget>& Budget;
      ~BudgetEnd() { Budget.reset(); }
    } budgetEnd{LoadPixelBudget_};
    try {
      // The header must come first, since the charge needs its screen size. That product is taken
      // in 64 bits: 65535 * 65535 does not fit 32.
      Header_.LoadFromStream(Stream);
      // The screen is what every rendering of the picture allocates.
      ChargeLoadPixels(int64_t{Header_.LogicalScreen.ScreenWidth} * Header_.LogicalScreen.ScreenHeight,
                       Header_.LogicalScreen.ScreenWidth, Header_.LogicalScreen.ScreenHeight, Stream);
      Frames_.LoadFromStream(Stream, this);
      TGIFTrailer trailer(this);
      trailer.LoadFromStream(Stream);
    } catch (...) {
      // Puts the stream back where the load began before the error goes on to the caller.
      Stream.SetPosition(start);
      throw;
    }
  } catch (...) {
    Progress(this, TProgressStage::psEnding, 0, true, TRect{}, sLoading);
    throw;
  }
  Progress(this, TProgressStage::psEnding, 100, true, TRect{}, sLoading);
}

namespace {
TClipboardFormat GIFClipboardFormat() {
  static const TClipboardFormat format = RegisterClipboardFormat(sGIFClipboardFormat);
  return format;
}
}  // namespace

void TGIFImage::LoadFromClipboardFormat(TClipboardFormat Format, const TClipboardData* Data,
                                        const TPalette* Palette) {
  // Declared out here because Data may point into it until the end of the method.
  std::optional<TClipboardData> fetched;
  if (Data == nullptr) {
    fetched = Clipboard().GetAsHandle(Format);
    if (fetched) Data = &*fetched;
  }
  if (Data != nullptr && Format == GIFClipboardFormat()) {
    TMemoryStream stream(*Data);
    LoadFromStream(stream);
    return;
  }
  if (Data != nullptr && Format == CF_BITMAP) {
    TBitmap bitmap;
    bitmap.LoadFromClipboardFormat(Format, Data, Palette);
    Assign(&bitmap);
    return;
  }
  // Also reached for a known format when the clipboard had no data for it.
  throw GIFException(SUnknownClipboardFormat);
}

void TGIFImage::SaveToClipboardFormat(TClipboardFormat& Format, TClipboardData& Data, TPaletteHandle& Palette) {
  if (GetEmpty()) return;
  // The bitmap goes out through the caller's parameters, while the GIF bytes below are put on the
  // clipboard directly under their own format.
  if (TBitmap* bitmap = RenderedBitmap()) bitmap->SaveToClipboardFormat(Format, Data, Palette);
  TMemoryStream stream;
  SaveToStream(stream);
  try {
    Clipboard().SetAsHandle(GIFClipboardFormat(), stream.TakeData());
  } catch (const GIFException&) {
    throw;
  } catch (const std::exception&) {
    throw GIFException(sFailedPaste);
  }
}

}  // namespace colvarin
