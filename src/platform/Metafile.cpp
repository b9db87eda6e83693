/*
 * Checks metafile bytes, works out a display size from them and keeps them undecoded; playing them
 * is left to one renderer shared by the process behind a mutex. Loading branches on the first four
 * bytes: an EMF header record, a placeable key, or else a plain WMF header. Both formats are
 * checked into locals and moved into the fields last, so a load that throws leaves the previous
 * picture whole. Saving computes new box or frame edges only where the loaded ones no longer give
 * Width_ or Height_.
 */
#include "platform/Metafile.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/StreamBudget.h"

namespace colvarin {

namespace {

constexpr int kScreenDpi = 96;
constexpr int kHundredthMmPerInch = 2540;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int64_t kPlaceableBytes = 22;
constexpr int64_t kWmfHeaderBytes = 18;
constexpr uint16_t kMetaSetWindowExt = 0x020C;
constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmrEof = 14;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr int64_t kEmfHeaderBytes = 88;

struct RendererSlot {
  std::mutex Lock;
  TMetafileRenderer Renderer;
};

RendererSlot& Slot() {
  // Built on the first call, so a renderer can be installed even from a static initialiser of
  // another source file.
  static RendererSlot slot;
  return slot;
}

// Frame sizes are in hundredths of a millimetre; shown at the screen's 96 dots per inch.
int64_t FrameToPixels(int64_t Hundredths) {
  const int64_t scaled = Hundredths * kScreenDpi;
  // Half the divisor, with the sign of the value, turns the truncating division into rounding to
  // nearest: 100 hundredths give (9600 + 1270) / 2540 = 4 pixels, not 3.
  return (scaled + (scaled >= 0 ? kHundredthMmPerInch / 2 : -kHundredthMmPerInch / 2)) / kHundredthMmPerInch;
}

[[noreturn]] void InvalidMetafile() { throw EInvalidGraphic(SInvalidMetafile); }

// Callers check that the header or record holds the field before loading it.
uint16_t Word(std::span<const uint8_t> b, size_t at) { return LoadLE16(b, at); }
int16_t Short(std::span<const uint8_t> b, size_t at) { return static_cast<int16_t>(LoadLE16(b, at)); }
uint32_t DWord(std::span<const uint8_t> b, size_t at) { return LoadLE32(b, at); }
int32_t Long(std::span<const uint8_t> b, size_t at) { return static_cast<int32_t>(LoadLE32(b, at)); }
void PutWord(std::vector<uint8_t>& Out, uint32_t V) {
  Out.push_back(static_cast<uint8_t>(V));
  Out.push_back(static_cast<uint8_t>(V >> 8));
}

uint16_t PlaceableChecksum(std::span<const uint8_t> Header) {
  uint16_t sum = 0;
  // Combines the ten words ahead of the checksum's own place at offset 20. Loading passes the
  // whole 22 bytes, saving only the 20 written so far.
  for (size_t i = 0; i < 20; i += 2) sum ^= Word(Header, i);
  return sum;
}

std::vector<uint8_t> ReadBytes(TStream& Stream, int64_t Count) { return ReadExactly(Stream, Count, SInvalidMetafile); }

// Checks the standard header and that every record lies inside the metafile; gives the
// window extent (width, height) when a record sets one.
std::optional<std::pair<int, int>> CheckWmfRecords(std::span<const uint8_t> Wmf) {
  const uint16_t type = Word(Wmf, 0);
  const uint16_t headerWords = Word(Wmf, 2);
  const uint16_t version = Word(Wmf, 4);
  if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
    InvalidMetafile();
  std::optional<std::pair<int, int>> extent;
  size_t pos = kWmfHeaderBytes;
  while (pos + 6 <= Wmf.size()) {
    // Record sizes count 16-bit words; widening before doubling keeps 0x80000000 words from
    // wrapping to 0 bytes.
    const uint64_t bytes = uint64_t{DWord(Wmf, pos)} * 2;
    const uint16_t function = Word(Wmf, pos + 4);
    // The size and function fields take 6 bytes themselves. Refusing less also guarantees that pos
    // advances, and comparing with the bytes left avoids a sum that could overflow.
    if (bytes < 6 || bytes > Wmf.size() - pos) InvalidMetafile();
    if (function == 0) break;
    // The first extent wins. The record stores height before width, and either may be negative for
    // a flipped axis; widening to int lets abs turn -32768 into 32768.
    if (function == kMetaSetWindowExt && bytes >= 10 && !extent)
      extent = std::pair{std::abs(int{Short(Wmf, pos + 8)}), std::abs(int{Short(Wmf, pos + 6)})};
    pos += bytes;
  }
  return extent;
}

void CheckEmfRecords(std::span<const uint8_t> Emf, size_t HeaderBytes) {
  size_t pos = HeaderBytes;
  while (pos + 8 <= Emf.size()) {
    const uint32_t type = DWord(Emf, pos);
    const uint32_t bytes = DWord(Emf, pos + 4);
    // EMF sizes are in bytes and cover the 8 bytes of type and size, so a smaller one could stall
    // the walk; records stay aligned on 4 bytes.
    if (bytes < 8 || bytes % 4 != 0 || bytes > Emf.size() - pos) InvalidMetafile();
    if (type == kEmrEof) return;
    pos += bytes;
  }
}

}  // namespace

TMetafileRenderer SetMetafileRenderer(TMetafileRenderer Renderer) {
  RendererSlot& slot = Slot();
  std::lock_guard lock(slot.Lock);
  // The swap leaves the previous renderer in the parameter, which becomes the result, so it is not
  // destroyed while the lock is held.
  std::swap(slot.Renderer, Renderer);
  return Renderer;
}

bool HasMetafileRenderer() {
  RendererSlot& slot = Slot();
  std::lock_guard lock(slot.Lock);
  return static_cast<bool>(slot.Renderer);
}

void TMetafile::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (Empty()) return;
  // The renderer is copied under the lock and called after its release: it may then query or
  // replace the installed renderer without deadlock, and a replacement from another thread cannot
  // destroy it in mid-call.
  TMetafileRenderer renderer;
  {
    RendererSlot& slot = Slot();
    std::lock_guard lock(slot.Lock);
    renderer = slot.Renderer;
  }
  if (!renderer) throw EInvalidGraphic("Aucun moteur de rendu de métafichier n'est installé");
  renderer(*this, Canvas, Rect);
}

void TMetafile::SetWidth(int Value) {
  if (Value < 0) throw EInvalidGraphicOperation(SInvalidImage);
  if (Value == Width_) return;
  // Only the shown size changes here; the bytes in Data_ stay as loaded, and SaveToStream works
  // the new size into what it writes.
  Width_ = Value;
  Changed();
}

void TMetafile::SetHeight(int Value) {
  if (Value < 0) throw EInvalidGraphicOperation(SInvalidImage);
  if (Value == Height_) return;
  Height_ = Value;
  Changed();
}

std::optional<TPictureDimensions> TMetafile::ReadDimensions(TStream& Stream) {
  // A metafile's size may come from its records (the window extent); reading them is
  // reading the file, which holds no pixels.
  TMetafile probe;
  probe.LoadFromStream(Stream);
  return TPictureDimensions{probe.Width(), probe.Height()};
}

void TMetafile::LoadFromStream(TStream& Stream) {
  const int64_t available = Stream.Remaining();
  if (available < 8) InvalidMetafile();
  const int64_t start = Stream.Position();
  uint8_t head[4];
  Stream.ReadBuffer(head, 4);
  // The four bytes were only a peek: whichever branch follows reads its header from the start
  // again.
  Stream.SetPosition(start);
  const uint32_t first = DWord(head, 0);

  if (first == kEmrHeader) {
    if (available < kEmfHeaderBytes) InvalidMetafile();
    std::vector<uint8_t> header = ReadBytes(Stream, kEmfHeaderBytes);
    const uint32_t headerBytes = DWord(header, 4);
    const uint32_t totalBytes = DWord(header, 48);
    if (DWord(header, 40) != kEmfSignature || headerBytes < kEmfHeaderBytes || totalBytes < headerBytes ||
        totalBytes > available)
      InvalidMetafile();
    // The first 88 bytes served to check totalBytes against the stream before allocating that
    // much. Rewinding makes data hold the whole metafile, so header offsets index it directly.
    Stream.SetPosition(start);
    std::vector<uint8_t> data = ReadBytes(Stream, totalBytes);
    CheckEmfRecords(data, headerBytes);
    // The bounds, in device pixels, serve when the frame is empty.
    const int64_t frameWidth = int64_t{Long(data, 32)} - Long(data, 24);
    const int64_t frameHeight = int64_t{Long(data, 36)} - Long(data, 28);
    int64_t width = FrameToPixels(frameWidth);
    int64_t height = FrameToPixels(frameHeight);
    if (width <= 0 || height <= 0) {
      // The bounds include their last pixel, hence the + 1: left 0 and right 99 make 100 pixels.
      // The subtraction is done in 64 bits because the file may hold any 32-bit values.
      width = int64_t{Long(data, 16)} - Long(data, 8) + 1;
      height = int64_t{Long(data, 20)} - Long(data, 12) + 1;
    }
    if (width <= 0 || height <= 0 || width > 1 << 20 || height > 1 << 20) InvalidMetafile();
    Data_ = std::move(data);
    Enhanced_ = true;
    Width_ = static_cast<int>(width);
    Height_ = static_cast<int>(height);
    Inch_ = kScreenDpi;
    Left_ = Top_ = Right_ = Bottom_ = 0;
    Changed();
    return;
  }

  int left = 0, top = 0, right = 0, bottom = 0, inch = kScreenDpi;
  bool placeable = false;
  if (first == kPlaceableKey) {
    if (available < kPlaceableBytes + kWmfHeaderBytes) InvalidMetafile();
    const std::vector<uint8_t> header = ReadBytes(Stream, kPlaceableBytes);
    if (PlaceableChecksum(header) != Word(header, 20)) InvalidMetafile();
    left = Short(header, 6);
    top = Short(header, 8);
    right = Short(header, 10);
    bottom = Short(header, 12);
    inch = Word(header, 14);
    // The size is divided by inch below, and saving divides by it again, so 0 must never reach
    // Inch_.
    if (inch == 0 || right <= left || bottom <= top) InvalidMetafile();
    placeable = true;
  }
  if (Stream.Remaining() < kWmfHeaderBytes) InvalidMetafile();
  const int64_t wmfStart = Stream.Position();
  const std::vector<uint8_t> standard = ReadBytes(Stream, kWmfHeaderBytes);
  // The size field counts 16-bit words. For a placeable file of 100 bytes it may say 39 words (78
  // bytes, the metafile alone) or 50 words (all 100); the second is cut to 78 below.
  int64_t wmfBytes = int64_t{DWord(standard, 6)} * 2;
  // Many writers count the placeable header in the size too: the records then end where the file ends.
  if (placeable && wmfBytes == Stream.Size() - start && wmfBytes - kPlaceableBytes >= kWmfHeaderBytes)
    wmfBytes -= kPlaceableBytes;
  if (wmfBytes < kWmfHeaderBytes || wmfBytes > Stream.Size() - wmfStart) InvalidMetafile();
  Stream.SetPosition(wmfStart);
  std::vector<uint8_t> data = ReadBytes(Stream, wmfBytes);
  const std::optional<std::pair<int, int>> extent = CheckWmfRecords(data);

  int width, height;
  if (placeable) {
    // Box units become pixels at 96 per inch: 2880 units at 1440 per inch are 2 inches, so 192
    // pixels.
    width = MulDiv(right - left, kScreenDpi, inch);
    height = MulDiv(bottom - top, kScreenDpi, inch);
  } else {
    // Without the placeable header only the window extent tells the size, in pixels.
    if (!extent || extent->first == 0 || extent->second == 0) InvalidMetafile();
    // Size and box take the same numbers while inch stays 96 and left and top 0, so saving finds
    // them in agreement and keeps the box.
    width = right = extent->first;
    height = bottom = extent->second;
  }
  // A box that passed the checks can still round to nothing: 1 unit at 1440 per inch is 0.07
  // pixel.
  if (width <= 0 || height <= 0) InvalidMetafile();
  Data_ = std::move(data);
  Enhanced_ = false;
  Width_ = width;
  Height_ = height;
  Inch_ = inch;
  Left_ = left;
  Top_ = top;
  Right_ = right;
  Bottom_ = bottom;
  Changed();
}

void TMetafile::SaveToStream(TStream& Stream) {
  if (Empty()) return;
  if (Enhanced_) {
    // The frame is edited in a copy, so Data_ keeps the loaded bytes.
    std::vector<uint8_t> data = Data_;
    const int32_t frameLeft = Long(data, 24), frameTop = Long(data, 28);
    // Comparing in pixels, with the rounding used at load, leaves an unchanged frame exact instead
    // of replacing it with a rounded one. A picture sized from its bounds gets a real frame here:
    // 200 pixels are written as 5292 hundredths.
    if (FrameToPixels(int64_t{Long(data, 32)} - frameLeft) != Width_)
      StoreLE32(data, 32, static_cast<uint32_t>(frameLeft + MulDiv(Width_, kHundredthMmPerInch, kScreenDpi)));
    if (FrameToPixels(int64_t{Long(data, 36)} - frameTop) != Height_)
      StoreLE32(data, 36, static_cast<uint32_t>(frameTop + MulDiv(Height_, kHundredthMmPerInch, kScreenDpi)));
    Stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    return;
  }
  // The box keeps the loaded coordinates unless the size was changed since.
  int right = Right_, bottom = Bottom_;
  // With a box from 0 to 2880 at 1440 per inch, shown 192 pixels wide, setting the width to 96
  // moves right to 1440; the left and top edges stay put.
  if (MulDiv(right - Left_, kScreenDpi, Inch_) != Width_) right = Left_ + MulDiv(Width_, Inch_, kScreenDpi);
  if (MulDiv(bottom - Top_, kScreenDpi, Inch_) != Height_) bottom = Top_ + MulDiv(Height_, Inch_, kScreenDpi);
  // The header holds signed 16-bit coordinates, and a larger one would read back negative. At 1440
  // units per inch from 0, widths above 2184 pixels are refused.
  if (right > INT16_MAX || bottom > INT16_MAX) throw EInvalidGraphicOperation(SInvalidMetafile);
  std::vector<uint8_t> header;
  PutWord(header, kPlaceableKey & 0xFFFF);
  PutWord(header, kPlaceableKey >> 16);
  PutWord(header, 0);
  for (int v : {Left_, Top_, right, bottom}) PutWord(header, static_cast<uint16_t>(v));
  PutWord(header, static_cast<uint16_t>(Inch_));
  PutWord(header, 0);
  PutWord(header, 0);
  // Has to come last, since it covers the twenty bytes already written.
  PutWord(header, PlaceableChecksum(header));
  Stream.WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
  Stream.WriteBuffer(Data_.data(), static_cast<int64_t>(Data_.size()));
}

void TMetafile::Assign(const TPersistent* Source) {
  if (const auto* metafile = dynamic_cast<const TMetafile*>(Source)) {
    if (metafile == this) return;
    Data_ = metafile->Data_;
    Enhanced_ = metafile->Enhanced_;
    Width_ = metafile->Width_;
    Height_ = metafile->Height_;
    Inch_ = metafile->Inch_;
    Left_ = metafile->Left_;
    Top_ = metafile->Top_;
    Right_ = metafile->Right_;
    Bottom_ = metafile->Bottom_;
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

}  // namespace colvarin
