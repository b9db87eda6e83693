/*
 * Turns PCX files into a bitmap and back, with a file object for the stored form and a bitmap for
 * the pixels. Loading fills the file object and then decodes it; saving encodes the bitmap into
 * the file object, writes that and drops the compressed bytes again. When saving, the bitmap is
 * therefore what counts: header and data are rebuilt from it. The row decoder keeps its place in
 * the data between calls, so rows and planes have to be requested in stored order.
 */
#include "readers/PcxImage.h"

#include <algorithm>
#include <cstring>

#include "platform/BufferedWriter.h"
#include "platform/Canvas.h"
#include "platform/Clipboard.h"
#include "platform/Exceptions.h"
#include "platform/Picture.h"
#include "platform/StreamBudget.h"
#include "readers/PcxRunLength.h"

namespace colvarin {

namespace {

// Enough for any row that gets this far, since TPCXFile::ReadHeader refuses widths above 4095.
constexpr size_t kPlaneRowSize = 4096;
// A run of two bytes gives at most 63 pixel bytes.
constexpr TExpansion kPCXRunLength{32, 1};

}  // namespace

TClipboardFormat CF_PCX() { return RegisterClipboardFormat("PCX Image"); }

TPCXImage::TPCXImage()
    : Bitmap_(std::make_unique<TBitmap>()),
      PCXFile_(std::make_unique<TPCXFile>()),
      RedRow_(kPlaneRowSize),
      GreenRow_(kPlaneRowSize),
      BlueRow_(kPlaneRowSize) {}

// Answers from the file's bit count and not from the bitmap; before anything is loaded that count
// is 0, which gives pfDevice.
TPixelFormat TPCXImage::PixelFormat() const {
  switch (PCXFile_->Bits()) {
    case 1: return pf1bit;
    case 8: return pf8bit;
    case 24: return pf24bit;
    default: return pfDevice;
  }
}

// Resizes the bitmap alone and ignores negative values; the file header keeps its own width until
// the next load or save.
void TPCXImage::SetWidth(int Value) {
  if (Value >= 0) Bitmap_->SetWidth(Value);
}

void TPCXImage::SetHeight(int Value) {
  if (Value >= 0) Bitmap_->SetHeight(Value);
}

void TPCXImage::Draw(TCanvas& Canvas, const TRect& Rect) { Canvas.StretchDraw(Rect, *Bitmap_); }

void TPCXImage::LoadFromFile(const std::string& FileName) {
  PCXFile_->LoadFromFile(FileName);
  Decode();
}

// Decodes too, so that a picture read from memory (the clipboard) is the same as one read from a file.
void TPCXImage::LoadFromStream(TStream& Stream) {
  PCXFile_->LoadFromStream(Stream);
  Decode();
}

namespace {

// The width of the decoded picture: a one-bit picture keeps whole bytes of pixels.
int DecodedWidth(const TPCXFile& File) {
  // A width of 10 becomes (10 + 7) / 8 * 8 = 16, so the last byte's spare bits become visible
  // pixels.
  return File.Bits() == 1 ? (File.Width() + 7) / 8 * 8 : File.Width();
}

}  // namespace

// Reads no further than the header and rounds the width as the decoder does, so the answer matches
// the bitmap that a full load would make.
std::optional<TPictureDimensions> TPCXImage::ReadDimensions(TStream& Stream) {
  TPCXFile file;
  file.ReadHeader(Stream);
  if (file.Width() == 0 || file.Height() == 0) return TPictureDimensions{0, 0};
  return TPictureDimensions{DecodedWidth(file), file.Height()};
}

void TPCXImage::Decode() {
  if (PCXFile_->Bits() == 24)
    DecodeTrueColor();
  else
    DecodePaletted();
  Changed();
}

namespace {

// Bytes decoded per plane row: the stored line length when it holds the row, so
// that the padding of odd widths is skipped instead of starting the next row.
size_t DecodedLineLength(const TPCXFile& File, size_t RowLength) {
  // A width of 5 stored with 6 bytes per line decodes 6 bytes, of which the callers copy 5. If the
  // header names fewer bytes than the row needs, the row length wins, so those copies stay inside
  // the line buffer.
  return std::max<size_t>(File.Header().BytesPerLine, RowLength);
}

// A file whose data cannot fill the picture it declares, even with the longest runs,
// is cut short; it is refused before the picture is allocated.
void CheckDataSuffices(const TPCXFile& File, int Rows, int Planes, size_t LineLength) {
  // Widened to 64 bits before multiplying, as rows, planes and line length together can exceed an
  // int.
  const int64_t needed = int64_t{Rows} * Planes * static_cast<int64_t>(LineLength);
  if (!CanYield(static_cast<int64_t>(File.Data().size()), needed, kPCXRunLength)) throw EReadError(SReadError);
}

}  // namespace

void TPCXImage::DecodePaletted() {
  const TPCXFile& file = *PCXFile_;
  const int width = DecodedWidth(file);
  const int height = file.Height();
  const bool mono = file.Bits() == 1;
  const size_t rowLength = static_cast<size_t>(mono ? width / 8 : width);
  const size_t lineLength = DecodedLineLength(file, rowLength);
  // An empty picture still replaces the former bitmap and sets a palette, and returns before the
  // data check and the decoder.
  if (width == 0 || height == 0) {
    Bitmap_->TakeFrom(TBitmap(0, 0, mono ? pf1bit : pf8bit));
    MakePalette(mono ? 2 : 256);
    return;
  }
  // Comes before the bitmap is replaced, so when this throws the bitmap still holds the former
  // pixels.
  CheckDataSuffices(file, height, 1, lineLength);
  Bitmap_->TakeFrom(TBitmap(width, height, mono ? pf1bit : pf8bit));
  MakePalette(mono ? 2 : 256);
  TPCXRowDecoder decoder(file.Data());
  std::vector<uint8_t> line(lineLength);
  for (int y = 0; y < height; ++y) {
    decoder.DecodeRow(line);
    std::memcpy(Bitmap_->ScanLine(y), line.data(), rowLength);
  }
}

void TPCXImage::DecodeTrueColor() {
  TPCXFile& file = *PCXFile_;
  const int width = file.Width();
  const int height = file.Height();
  const size_t rowLength = static_cast<size_t>(width);
  const size_t lineLength = DecodedLineLength(file, rowLength);
  if (width == 0 || height == 0) {
    Bitmap_->TakeFrom(TBitmap(0, 0, pf24bit));
    file.Data().clear();
    return;
  }
  CheckDataSuffices(file, height, 3, lineLength);
  Bitmap_->TakeFrom(TBitmap(width, height, pf24bit));
  TPCXRowDecoder decoder(file.Data());
  std::vector<uint8_t> line(lineLength);
  // Decodes the next plane row at full stored length but keeps only the visible part. Each call
  // moves the decoder on, which is why red, green and blue must be fetched in that order.
  const auto plane = [&](std::vector<uint8_t>& Row) {
    decoder.DecodeRow(line);
    std::memcpy(Row.data(), line.data(), rowLength);
  };
  for (int y = 0; y < height; ++y) {
    plane(RedRow_);
    plane(GreenRow_);
    plane(BlueRow_);
    uint8_t* p = Bitmap_->ScanLine(y);
    for (size_t i = 0; i < rowLength; ++i) {
      // The bitmap's 24-bit pixels are laid out as blue, green, red.
      p[3 * i] = BlueRow_[i];
      p[3 * i + 1] = GreenRow_[i];
      p[3 * i + 2] = RedRow_[i];
    }
  }
  // The decoder reads from this buffer, so it can be emptied only after the last row. Saving does
  // not need it, as Encode fills it anew from the bitmap.
  file.Data().clear();
}

// Colours start at byte 1 behind the marker: entry i takes bytes 1 + 3i to 3 + 3i, so entry 255
// ends at byte 768, the last of the block.
void TPCXImage::MakePalette(int Count) {
  const auto& block = PCXFile_->PaletteBlock();
  std::vector<TPaletteEntry> entries(static_cast<size_t>(Count));
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i] = {block[1 + 3 * i], block[2 + 3 * i], block[3 + 3 * i], 0};
  Palette_ = std::make_unique<TPalette>(std::move(entries));
  Bitmap_->SetPalette(Palette_.get());
}

void TPCXImage::AssignTo(TPersistent* Dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    bitmap->Assign(Bitmap_.get());
    // Only a palette that came with the file, or was written to it, is set again on the target;
    // otherwise the bitmap's own assignment decides.
    if (PCXFile_->HasPalette() && Palette_) bitmap->SetPalette(Palette_.get());
    return;
  }
  if (auto* picture = dynamic_cast<TPicture*>(Dest)) {
    // A container that already holds a graphic keeps that object and only has its content
    // replaced; an empty one is given the bitmap itself.
    if (picture->Graphic())
      picture->Graphic()->Assign(Bitmap_.get());
    else
      picture->Assign(Bitmap_.get());
    return;
  }
  throw Exception(SPCXAssignTo);
}

// Takes a PCX picture with its file record, a bitmap, or a picture container whose graphic is
// drawn onto the bitmap. Any other source, null included, changes nothing and raises nothing.
void TPCXImage::Assign(const TPersistent* Source) {
  if (const auto* pcx = dynamic_cast<const TPCXImage*>(Source)) {
    // Copying a PCX picture (a picture container copies its graphic this way) keeps its pixels.
    if (pcx == this) return;
    *PCXFile_ = *pcx->PCXFile_;
    Bitmap_->Assign(pcx->Bitmap_.get());
    Palette_ = pcx->Palette_ ? std::make_unique<TPalette>(*pcx->Palette_) : nullptr;
    Changed();
  } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(Source)) {
    Bitmap_->Assign(bitmap);
    if (const TPalette* palette = bitmap->GetPalette()) {
      Palette_ = std::make_unique<TPalette>(*palette);
      Bitmap_->SetPalette(Palette_.get());
    }
    Changed();
  } else if (const auto* picture = dynamic_cast<const TPicture*>(Source)) {
    Bitmap_->SetSize(picture->Width(), picture->Height());
    if (picture->Graphic()) Bitmap_->Canvas().Draw(0, 0, *picture->Graphic());
    Changed();
  }
}

void TPCXImage::SaveToFile(const std::string& FileName) {
  // Tested before the file is created, so that saving an empty picture does not touch the disk.
  if (Bitmap_->Empty()) throw Exception(SPCXBitmapEmpty);
  WriteNewFile(FileName, [&](TStream& Stream) { SaveToStream(Stream); });
}

// Encodes the bitmap first, so that what is written (to a file or to the clipboard) is the picture.
void TPCXImage::SaveToStream(TStream& Stream) {
  if (Bitmap_->Empty()) throw Exception(SPCXBitmapEmpty);
  Encode();
  PCXFile_->SaveToStream(Stream);
  // The compressed bytes are needed only during the write; clearing alone would keep their memory,
  // hence the shrink. The length goes back to 0 so that it agrees with the empty data.
  PCXFile_->Data().clear();
  PCXFile_->Data().shrink_to_fit();
  PCXFile_->SetDataLength(0);
}

// Picks the layout from the bitmap's format: one plane for 1 and 8 bits, three planes of 8 bits
// for everything else. FillHeader has to run before the file is written, because its bit count
// decides whether a palette block follows the data.
void TPCXImage::Encode() {
  const int width = Bitmap_->Width();
  const int height = Bitmap_->Height();
  PCXFile_->Data().clear();
  switch (Bitmap_->PixelFormat()) {
    case pf1bit: {
      // A started byte counts in full: 10 pixels give 10 / 8 + 1 = 2 bytes, 16 pixels exactly 2.
      const int bytes = width / 8 + (width % 8 != 0 ? 1 : 0);
      PCXFile_->FillHeader(width, height, 1, 1, static_cast<uint16_t>(bytes));
      EncodePaletted(bytes);
      StorePalette(2);
      break;
    }
    case pf8bit:
      PCXFile_->FillHeader(width, height, 8, 1, static_cast<uint16_t>(width));
      EncodePaletted(width);
      StorePalette(256);
      break;
    default:
      PCXFile_->FillHeader(width, height, 8, 3, static_cast<uint16_t>(width));
      EncodeTrueColor();
      break;
  }
  PCXFile_->SetDataLength(static_cast<int>(PCXFile_->Data().size()));
}

void TPCXImage::EncodePaletted(int BytesPerLine) {
  std::vector<uint8_t>& out = PCXFile_->Data();
  // Room for the worst case of two output bytes per pixel byte, when a byte that looks like a run
  // code must itself be written as a run of one.
  out.reserve(static_cast<size_t>(BytesPerLine) * 2 * static_cast<size_t>(Bitmap_->Height()));
  for (int y = 0; y < Bitmap_->Height(); ++y)
    PCXEncodeRow({Bitmap_->ScanLine(y), static_cast<size_t>(BytesPerLine)}, out);
}

void TPCXImage::EncodeTrueColor() {
  // Converts the held bitmap itself, not a copy, so after saving a 4-bit or 32-bit picture the
  // bitmap stays at 24 bits.
  Bitmap_->SetPixelFormat(pf24bit);
  const size_t width = static_cast<size_t>(Bitmap_->Width());
  std::vector<uint8_t>& out = PCXFile_->Data();
  // Three planes at up to two bytes per pixel make 6 bytes for each pixel.
  out.reserve(width * 6 * static_cast<size_t>(Bitmap_->Height()));
  // Plane rows as wide as the bitmap: no fixed row buffer limits the width written.
  std::vector<uint8_t> red(width), green(width), blue(width);
  for (int y = 0; y < Bitmap_->Height(); ++y) {
    const uint8_t* p = Bitmap_->ScanLine(y);
    for (size_t i = 0; i < width; ++i) {
      blue[i] = p[3 * i];
      green[i] = p[3 * i + 1];
      red[i] = p[3 * i + 2];
    }
    PCXEncodeRow(red, out);
    PCXEncodeRow(green, out);
    PCXEncodeRow(blue, out);
  }
}

void TPCXImage::StorePalette(int Count) {
  auto& block = PCXFile_->PaletteBlock();
  block.fill(0);
  block[0] = kPCXPaletteMarker;
  const TPalette* palette = Bitmap_->GetPalette();
  // A shorter palette leaves the remaining entries black, a longer one is cut at Count, and a
  // missing one leaves the whole block black behind its marker.
  const int n = palette ? std::min(Count, palette->Count()) : 0;
  for (int i = 0; i < n; ++i) {
    const TPaletteEntry& e = (*palette)[i];
    block[1 + 3 * static_cast<size_t>(i)] = e.peRed;
    block[2 + 3 * static_cast<size_t>(i)] = e.peGreen;
    block[3 + 3 * static_cast<size_t>(i)] = e.peBlue;
  }
}

void TPCXImage::LoadFromClipboardFormat(TClipboardFormat Format, const TClipboardData* Data,
                                        const TPalette* Palette) {
  std::optional<TClipboardData> fetched;
  // Without data from the caller the clipboard is asked. The result lives in fetched, which must
  // outlast the reads through Data below.
  if (Data == nullptr || Data->empty()) {
    fetched = Clipboard().GetAsHandle(Format);
    Data = fetched ? &*fetched : nullptr;
  }
  if (Format == CF_PCX() && Data && !Data->empty()) {
    TSpanStream stream(*Data);
    LoadFromStream(stream);
  } else if (Format == CF_BITMAP && Data && !Data->empty()) {
    TBitmap bitmap;
    bitmap.LoadFromClipboardFormat(Format, Data, Palette);
    Assign(&bitmap);
  } else {
    throw Exception(SPCXClipboardLoad);
  }
}

// Hands the bitmap form back through the parameters and puts the PCX form on the clipboard
// directly. An empty picture leaves both alone, which also keeps SaveToStream from raising its
// exception.
void TPCXImage::SaveToClipboardFormat(TClipboardFormat& Format, TClipboardData& Data, TPaletteHandle& Palette) {
  if (Empty()) return;
  Bitmap_->SaveToClipboardFormat(Format, Data, Palette);
  TMemoryStream stream;
  SaveToStream(stream);
  try {
    Clipboard().SetAsHandle(CF_PCX(), stream.TakeData());
  } catch (const Exception&) {
    throw Exception(SPCXClipboardSave);
  }
}

}  // namespace colvarin
