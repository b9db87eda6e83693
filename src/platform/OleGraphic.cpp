/*
 * Picks a graphic class from the first bytes of a stream, builds it, and forwards loading,
 * drawing, sizes and saving to it. The stream is put back after the peek, so the chosen class
 * reads its file from the beginning. Graphic_ is null until a load or an assignment fills it;
 * meanwhile queries answer 0, empty or null, drawing and saving do nothing, and setting a size
 * throws. Changes in the held graphic are passed on as changes of this one.
 */
#include "platform/OleGraphic.h"

#include <algorithm>
#include <cstring>

#include "platform/Bitmap.h"
#include "platform/Exceptions.h"
#include "platform/Icon.h"
#include "platform/JPEGImage.h"
#include "platform/Metafile.h"
#include "platform/Picture.h"

namespace colvarin {

namespace {

// Just enough for the furthest test in SniffPicture, the EMF signature in bytes 40 to 43.
constexpr size_t kSniffBytes = 44;

bool StartsWith(std::span<const uint8_t> Head, std::initializer_list<uint8_t> Bytes, size_t At = 0) {
  // The length test comes first, so a head too short for the signature is a mismatch and not a
  // read past its end.
  return Head.size() >= At + Bytes.size() && std::equal(Bytes.begin(), Bytes.end(), Head.begin() + At);
}

// GIF belongs to a layer above the platform: its class comes from the registry.
std::unique_ptr<TGraphic> CreateGif() {
  const std::optional<TFileFormat> format = TPicture::FindFileFormat("gif");
  // If the registry gave this same class for GIF, loading would sniff the content, create another
  // TOleGraphic and repeat without end.
  if (!format || format->GraphicClass.Name == "TOleGraphic") throw EInvalidGraphic(SInvalidImage);
  return format->GraphicClass.Create();
}

std::unique_ptr<TGraphic> CreateFor(TPictureKind Kind) {
  switch (Kind) {
    case pkBitmap: return std::make_unique<TBitmap>();
    case pkJPEG: return std::make_unique<TJPEGImage>();
    case pkGIF: return CreateGif();
    case pkIcon: return std::make_unique<TIcon>();
    case pkMetafile: return std::make_unique<TMetafile>();
    case pkUnknown: break;
  }
  // Reached for pkUnknown, so unrecognised content fails before any reader is built.
  throw EInvalidGraphic(SInvalidImage);
}

}  // namespace

TPictureKind SniffPicture(std::span<const uint8_t> Head) {
  if (StartsWith(Head, {'B', 'M'})) return pkBitmap;
  if (StartsWith(Head, {0xFF, 0xD8, 0xFF})) return pkJPEG;
  if (StartsWith(Head, {'G', 'I', 'F', '8'})) return pkGIF;
  if (StartsWith(Head, {0x00, 0x00, 0x01, 0x00})) return pkIcon;
  // The placeable key 0x9AC6CDD7, low byte first as it lies in the file.
  if (StartsWith(Head, {0xD7, 0xCD, 0xC6, 0x9A})) return pkMetafile;
  // The standard WMF header: memory or disk type, 9 words of header, version 1 or 3.
  if ((StartsWith(Head, {0x01, 0x00, 0x09, 0x00}) || StartsWith(Head, {0x02, 0x00, 0x09, 0x00})) &&
      (StartsWith(Head, {0x00, 0x01}, 4) || StartsWith(Head, {0x00, 0x03}, 4)))
    return pkMetafile;
  // A leading 1 is too common to identify an EMF, so the signature further on must agree.
  if (StartsWith(Head, {0x01, 0x00, 0x00, 0x00}) && StartsWith(Head, {' ', 'E', 'M', 'F'}, 40)) return pkMetafile;
  return pkUnknown;
}

TOleGraphic::TOleGraphic() = default;
TOleGraphic::~TOleGraphic() = default;

void TOleGraphic::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (Graphic_) Graphic_->Draw(Canvas, Rect);
}

int TOleGraphic::GetWidth() const { return Graphic_ ? Graphic_->Width() : 0; }
int TOleGraphic::GetHeight() const { return Graphic_ ? Graphic_->Height() : 0; }
bool TOleGraphic::GetEmpty() const { return !Graphic_ || Graphic_->Empty(); }

void TOleGraphic::SetWidth(int Value) {
  if (!Graphic_) throw EInvalidGraphicOperation(SInvalidImage);
  Graphic_->SetWidth(Value);
}

void TOleGraphic::SetHeight(int Value) {
  if (!Graphic_) throw EInvalidGraphicOperation(SInvalidImage);
  Graphic_->SetHeight(Value);
}

const TPalette* TOleGraphic::GetPalette() const { return Graphic_ ? Graphic_->GetPalette() : nullptr; }
bool TOleGraphic::GetTransparent() const { return Graphic_ && Graphic_->Transparent(); }

namespace {

// The class the picture's first bytes name; the stream is left where it was.
std::unique_ptr<TGraphic> CreateForContent(TStream& Stream) {
  const int64_t start = Stream.Position();
  uint8_t head[kSniffBytes] = {};
  const int64_t got = Stream.Read(head, static_cast<int64_t>(kSniffBytes));
  Stream.SetPosition(start);
  // Only the bytes really read are offered: a 10-byte file cannot match on the zeros that pad the
  // buffer.
  return CreateFor(SniffPicture(std::span<const uint8_t>(head, static_cast<size_t>(std::max<int64_t>(got, 0)))));
}

}  // namespace

std::optional<TPictureDimensions> TOleGraphic::ReadDimensions(TStream& Stream) {
  // The size is asked of a temporary graphic, so the picture currently held is untouched.
  return CreateForContent(Stream)->ReadDimensions(Stream);
}

void TOleGraphic::LoadFromStream(TStream& Stream) {
  std::unique_ptr<TGraphic> graphic = CreateForContent(Stream);
  // Handed over before the load, so that progress made while decoding reaches this object's
  // handler.
  graphic->OnProgress = OnProgress;
  graphic->LoadFromStream(Stream);
  // Connected only after the load, so changes signalled during it are not forwarded; the single
  // Changed() below announces the finished picture. Graphic_ is replaced last, and a failed load
  // keeps the old one.
  graphic->OnChange = [this](TObject*) { Changed(this); };
  Graphic_ = std::move(graphic);
  Changed();
}

void TOleGraphic::SaveToStream(TStream& Stream) {
  if (Graphic_) Graphic_->SaveToStream(Stream);
}

void TOleGraphic::Assign(const TPersistent* Source) {
  if (const auto* ole = dynamic_cast<const TOleGraphic*>(Source)) {
    if (ole == this) return;
    std::unique_ptr<TGraphic> copy;
    if (ole->Graphic_) {
      // An empty graphic of the same class receives the copy, so the two objects share no held
      // picture, and its change handler points at this object, not at the source.
      copy = ole->Graphic_->NewInstance();
      copy->Assign(ole->Graphic_.get());
      copy->OnChange = [this](TObject*) { Changed(this); };
    }
    Graphic_ = std::move(copy);
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TOleGraphic::AssignTo(TPersistent* Dest) const {
  if (Graphic_ && !dynamic_cast<TOleGraphic*>(Dest)) {
    // A destination of another class is given the inner picture, whose class it may know how to
    // copy, instead of this wrapper.
    Dest->Assign(Graphic_.get());
    return;
  }
  TGraphic::AssignTo(Dest);
}

}  // namespace colvarin
