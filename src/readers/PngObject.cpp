/*
 * Turns a PNG stream into a list of chunk objects and answers size, palette, transparency, drawing
 * and copying from that list. Both loading methods clear the old state and then run LoadChunks,
 * which creates, stores and loads one chunk after another up to IEND. LoadFromStream parses a copy
 * in memory and keeps it for saving and assigning, while LoadPixelsFromStream parses the caller's
 * stream directly. The header chunk owns the decoded image, so a cleared list means an empty
 * picture. Drawing and copying first ask TransparencyMode which of three ways applies.
 */
#include "readers/PngObject.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"
#include "readers/PngImageData.h"

namespace colvarin {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

// Identity tables: 200 maps to 200, so ColorKey passes an RGB key through unchanged unless the
// tables are written to after the reset.
void TPNGObject::ResetGamma() {
  for (int i = 0; i < 256; ++i) {
    GammaLUT_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    InverseGammaLUT_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  }
}

// LoadChunks accepts nothing but IHDR as the first chunk, so looking at item 0 is enough. The list
// owns the result; the pointer dangles once Chunks_ is cleared.
TChunkIHDR* TPNGObject::Header() const {
  if (Chunks_.Count() == 0) return nullptr;
  return dynamic_cast<TChunkIHDR*>(&Chunks_.Item(0));
}

int TPNGObject::GetWidth() const {
  const TChunkIHDR* h = Header();
  return h ? h->Width() : 0;
}

int TPNGObject::GetHeight() const {
  const TChunkIHDR* h = Header();
  return h ? h->Height() : 0;
}

void TPNGObject::Reset() {
  Chunks_.Clear();
  ResetGamma();
  InterlaceMethod_ = 0;
  DataDecoded_ = false;
  TextBudget_ = TLoadBudget(TChunkzTXt::kMaxTextBytes);
  // Swapping with an empty vector gives the memory back at once, where clear() would keep the
  // capacity.
  std::vector<uint8_t>().swap(FileBytes_);
}

void TPNGObject::LoadFromStream(TStream& Stream) {
  Reset();

  // The whole file is read first and kept: SaveToStream and Assign give its bytes back.
  const int64_t start = Stream.Position();
  std::vector<uint8_t> bytes = AllocateBytes(std::max<int64_t>(0, Stream.Remaining()));
  // The read may deliver fewer bytes than asked for; the buffer shrinks to what came, so the
  // parser never sees the unfilled tail.
  bytes.resize(static_cast<size_t>(Stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()))));
  TSpanStream in(bytes);
  // A seek over a skipped chunk can put the position past the last byte, hence the cap at the
  // buffer's size.
  const auto consumed = [&] { return std::min<int64_t>(in.Position(), static_cast<int64_t>(bytes.size())); };
  try {
    LoadChunks(in);
  } catch (...) {
    // On failure the caller's stream stands where parsing stopped, not at the end of what was
    // buffered, and FileBytes_ stays empty as Reset left it.
    Stream.SetPosition(start + consumed());
    throw;
  }
  // Data after IEND is handed back to the caller: a 500-byte picture starting at 100 leaves the
  // stream at 600, whatever follows.
  Stream.SetPosition(start + consumed());
  bytes.resize(static_cast<size_t>(consumed()));
  FileBytes_ = std::move(bytes);
  Changed();
}

// Looks only at the first 24 bytes and changes nothing in the object. The stream is not moved back
// afterwards, so a caller that goes on to load must reposition it.
std::optional<TPictureDimensions> TPNGObject::ReadDimensions(TStream& Stream) {
  // The signature, then the header chunk's length, type, width and height.
  uint8_t head[24];
  if (Stream.Read(head, 8) != 8 || std::memcmp(head, kSignature, 8) != 0)
    throw EPNGInvalidFileHeader(EPNGInvalidFileHeaderText);
  if (Stream.Read(head + 8, 16) != 16) throw EPngUnexpectedEnd(EPngUnexpectedEndText);
  if (std::memcmp(head + 12, "IHDR", 4) != 0) throw EPNGIHDRNotFirst(EPNGIHDRNotFirstText);
  const std::span<const uint8_t> bytes(head);
  // Offsets within head: length at 8, type at 12, width at 16, height at 20. An IHDR holds 13 data
  // bytes, so a shorter length cannot be a whole header.
  if (LoadBE32(bytes, 8) < 13) throw EPngInvalidIHDR(EPngInvalidIHDRText);
  const uint32_t width = LoadBE32(bytes, 16), height = LoadBE32(bytes, 20);
  // What the header chunk itself refuses, so that no caller plans for a picture the
  // reading will not give (a scale that brings it under a GIF's limit, say).
  if (width == 0 || height == 0) throw EPngInvalidIHDR(EPngInvalidIHDRText);
  if (width > 65535 || height > 65535) throw EPNGSizeExceeds(EPNGSizeExceedsText);
  return TPictureDimensions{static_cast<int>(width), static_cast<int>(height)};
}

void TPNGObject::LoadPixelsFromStream(TStream& Stream) {
  Reset();
  // A chunk skipped past the end leaves the stream at its end, where LoadFromStream leaves it.
  const auto clampToEnd = [&] {
    const int64_t end = Stream.Size();
    if (Stream.Position() > end) Stream.SetPosition(end);
  };
  try {
    LoadChunks(Stream);
  } catch (...) {
    clampToEnd();
    throw;
  }
  clampToEnd();
  Changed();
}

void TPNGObject::LoadChunks(TStream& Stream) {
  uint8_t signature[8];
  if (Stream.Read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0)
    throw EPNGInvalidFileHeader(EPNGInvalidFileHeaderText);
  for (;;) {
    uint8_t head[8];
    if (Stream.Read(head, 4) != 4 || Stream.Read(head + 4, 4) != 4) throw EPngUnexpectedEnd(EPngUnexpectedEndText);
    const uint32_t length = ReadBigEndian32(head);
    const std::string type(reinterpret_cast<const char*>(head + 4), 4);
    if (Chunks_.Count() == 0 && type != "IHDR") throw EPNGIHDRNotFirst(EPNGIHDRNotFirstText);
    // The first IDAT chunk also consumes those after it as far as the image needs; any left over
    // are skipped here and, like cHRM, never enter the list.
    if (type == "cHRM" || (type == "IDAT" && DataDecoded_)) {
      // The extra 4 bytes are the chunk's CRC. The sum is made in 64 bits because a length of
      // 0xFFFFFFFF plus 4 would wrap to 3 in 32 bits.
      Stream.Seek(int64_t{length} + 4, TSeekOrigin::soCurrent);
      continue;
    }
    std::unique_ptr<TChunk> created = CreateChunk(*this, type);
    // In PNG an upper-case first letter marks a chunk that a reader must understand. An unknown
    // chunk with a lower-case one is kept as a plain TChunk.
    const bool unknownCritical = created->ClassName() == "TChunk" && type[0] >= 'A' && type[0] <= 'Z';
    // Stored before it is loaded, so Header() already finds the IHDR chunk while that chunk reads
    // itself.
    TChunk& chunk = Chunks_.Add(std::move(created));
    if (unknownCritical) throw EPNGUnknownCriticalChunk(EPNGUnknownCriticalChunkText);
    chunk.LoadFromStream(Stream, length);
    if (type == "IEND") break;
  }
  if (!DataDecoded_) throw EPNGNoImageData(EPNGNoImageDataText);
}

void TPNGObject::SaveToStream(TStream& Stream) { Stream.WriteBuffer(FileBytes_); }

// Copies another PNG by parsing its file bytes again, so a palette set on the source after loading
// does not come along.
void TPNGObject::Assign(const TPersistent* Source) {
  if (const auto* png = dynamic_cast<const TPNGObject*>(Source)) {
    if (png == this) return;
    if (png->Empty()) {
      Chunks_.Clear();
      FileBytes_.clear();
      Changed();
      return;
    }
    const std::vector<uint8_t> bytes = png->FileBytes_;
    TSpanStream in(bytes);
    LoadFromStream(in);
    return;
  }
  TGraphic::Assign(Source);
}

// Unlike the size getters, which give 0, this raises an error when there is no header.
const TPalette* TPNGObject::GetPalette() const {
  const TChunkIHDR* h = Header();
  if (!h) throw EPNGHeaderNotPresent(EPNGHeaderNotPresentText);
  return h->DisplayPalette();
}

void TPNGObject::SetPalette(const TPalette* Value) {
  TChunkIHDR* h = Header();
  if (h && Value) h->SetDisplayPalette(*Value);
}

TPNGTransparencyMode TPNGObject::TransparencyMode() const {
  const TChunkIHDR* h = Header();
  if (!h) return tkOpaque;
  if (h->ColorType() == COLOR_GRAYSCALEALPHA || h->ColorType() == COLOR_RGBALPHA) return tkAlpha;
  // Without alpha samples of its own, a picture can be transparent only through a tRNS chunk.
  const TChunktRNS* trns = Chunks_.ItemFromClass<TChunktRNS>();
  if (!trns) return tkOpaque;
  // A key colour that an opaque entry shares would hide that entry's pixels too: blended by index instead.
  if (h->ColorType() == COLOR_PALETTE) return trns->SingleColorKey() && !KeySharedByOpaqueEntry() ? tkColorKey : tkAlpha;
  // 16-bit keys are matched on whole samples, into the alpha plane.
  return h->AlphaPlane().empty() ? tkColorKey : tkAlpha;
}

// Tells whether a fully transparent palette entry has the same colour as one that is at least
// partly visible. With entry 0 white at alpha 0 and entry 5 white at alpha 255 the answer is true.
// Values() must cover every palette index.
bool TPNGObject::KeySharedByOpaqueEntry() const {
  const TChunkIHDR* h = Header();
  const TChunktRNS* trns = Chunks_.ItemFromClass<TChunktRNS>();
  const TPalette* palette = h ? h->DisplayPalette() : nullptr;
  if (!palette || !trns) return false;
  const auto& alpha = trns->Values();
  const int count = palette->Count();
  for (int i = 0; i < count; ++i) {
    if (alpha[static_cast<size_t>(i)] != 0) continue;
    for (int j = 0; j < count; ++j)
      if (alpha[static_cast<size_t>(j)] != 0 && palette->ColorOf(j) == palette->ColorOf(i)) return true;
  }
  return false;
}

TColor TPNGObject::ColorKey() const {
  const TChunkIHDR* h = Header();
  const TChunktRNS* trns = Chunks_.ItemFromClass<TChunktRNS>();
  if (!h || !h->HasImage() || !trns) return clNone;
  const auto& v = trns->Values();
  switch (h->ColorType()) {
    case COLOR_GRAYSCALE: {
      // The key is the table entry that a pixel of the keyed grey is stored as.
      const int key = (v[0] << 8) | v[1];
      const int depth = h->BitDepth();
      // A key above the largest sample matches nothing: at depth 2 the limit is 3, so a key of 4
      // gives clNone.
      if (depth == 16 || key > (1 << depth) - 1) return clNone;
      int index = key;
      // Grey samples of 2 bits are spread over a 16-entry table: 0, 1, 2 and 3 become 0, 5, 10 and
      // 15.
      if (depth == 2) index *= 5;
      const TPalette* table = h->Image().GetPalette();
      if (!table || index >= table->Count()) return clNone;
      return table->ColorOf(index);
    }
    case COLOR_RGB: {
      const auto& lut = GammaLUT_;
      if (h->BitDepth() == 16) return clNone;
      // Each key component is a big-endian pair. With 8-bit samples a non-zero high byte means a
      // value above 255, which no pixel can have.
      if (v[0] != 0 || v[2] != 0 || v[4] != 0) return clNone;
      return RGB(lut[v[1]], lut[v[3]], lut[v[5]]);
    }
    case COLOR_PALETTE: {
      const TPalette* palette = h->DisplayPalette();
      const int count = palette ? palette->Count() : 0;
      for (int i = 0; i < count; ++i)
        if (v[static_cast<size_t>(i)] == 0) return palette->ColorOf(i);
      return clBlack;
    }
    default:
      return clNone;
  }
}

// The work sits in a const method so that AssignTo, which is const, can share it.
void TPNGObject::Draw(TCanvas& Canvas, const TRect& Rect) { DrawTo(Canvas, Rect); }

void TPNGObject::DrawTo(TCanvas& Canvas, const TRect& Rect) const {
  const TChunkIHDR* h = Header();
  if (!h || !h->HasImage()) return;
  const TRect source = Bounds(0, 0, h->Width(), h->Height());
  switch (TransparencyMode()) {
    case tkOpaque: Canvas.StretchBlt(Rect, h->Image(), source, cmSrcCopy); break;
    case tkColorKey: {
      // A key that no pixel can have leaves the picture opaque.
      const TColor key = ColorKey();
      if (key == clNone)
        Canvas.StretchBlt(Rect, h->Image(), source, cmSrcCopy);
      else
        Canvas.StretchBltTransparent(Rect, h->Image(), key);
      break;
    }
    case tkAlpha: DrawAlphaBlended(Canvas, Rect); break;
  }
}

std::optional<TBitmap> TPNGObject::ReleaseOpaqueBitmap() {
  TChunkIHDR* h = Header();
  if (!h || !h->HasImage() || h->Image().PixelFormat() != pf24bit) return std::nullopt;
  const TPNGTransparencyMode mode = TransparencyMode();
  // A colour key that resolves to clNone hides nothing, so such a picture still counts as opaque.
  if (mode == tkAlpha || (mode == tkColorKey && ColorKey() != clNone)) return std::nullopt;
  // The image must be moved out before Chunks_ is cleared, since clearing destroys the header that
  // owns it.
  std::optional<TBitmap> rows(std::move(h->Image()));
  Chunks_.Clear();
  DataDecoded_ = false;
  std::vector<uint8_t>().swap(FileBytes_);
  Changed();
  return rows;
}

void TPNGObject::AssignTo(TPersistent* Dest) const {
  auto* bitmap = dynamic_cast<TBitmap*>(Dest);
  const TChunkIHDR* h = Header();
  if (!bitmap || !h || !h->HasImage()) {
    TGraphic::AssignTo(Dest);
    return;
  }
  const TPNGTransparencyMode mode = TransparencyMode();
  // Blending can produce colours outside any palette, so alpha pictures stay at 24 bits; 8-bit and
  // 16-bit grey ones do too.
  TPixelFormat format = pf24bit;
  if (mode != tkAlpha) {
    switch (h->BitDepth()) {
      case 1: format = pf1bit; break;
      case 2: case 4: format = pf4bit; break;
      default: format = h->ColorType() == COLOR_PALETTE ? pf8bit : pf24bit; break;
    }
  }
  // Emptied first, so format and palette are set while there are no pixels; both must be in place
  // before DrawTo paints.
  bitmap->SetSize(0, 0);
  bitmap->SetPixelFormat(format);
  // An indexed copy takes the picture's own colours, so that drawing keeps every pixel.
  if (IsIndexedFormat(format)) bitmap->SetPalette(h->Image().GetPalette());
  bitmap->SetSize(h->Width(), h->Height());
  DrawTo(bitmap->Canvas(), Bounds(0, 0, h->Width(), h->Height()));
  if (mode == tkColorKey && ColorKey() != clNone) {
    bitmap->SetTransparentMode(tmFixed);
    bitmap->SetTransparentColor(ColorKey());
    bitmap->SetTransparent(true);
  }
}

void TPNGObject::SaveToClipboardFormat(TClipboardFormat& Format, TClipboardData& Data,
                                       TPaletteHandle& Palette) {
  // The clipboard gets the picture as painted on a new 24-bit bitmap, so it carries the drawn
  // result and not the PNG's alpha or key.
  TBitmap bitmap(Width(), Height(), pf24bit);
  Draw(bitmap.Canvas(), Bounds(0, 0, Width(), Height()));
  bitmap.SaveToClipboardFormat(Format, Data, Palette);
}

}  // namespace colvarin
