/*
 * Supplies the behaviour a picture class inherits: file loading and saving go through its stream
 * methods, clipboard formats are refused, and dimensions are reported as unknown. Changed marks
 * the picture modified before it calls OnChange, so a handler already sees Modified as true.
 */
#include "platform/Graphic.h"

#include "platform/BufferedWriter.h"
#include "platform/Exceptions.h"

namespace colvarin {

void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

std::optional<TPictureDimensions> TGraphic::ReadDimensions(TStream&) { return std::nullopt; }

void TGraphic::SaveToFile(const std::string& FileName) {
  WriteNewFile(FileName, [&](TStream& Stream) { SaveToStream(Stream); });
}

void TGraphic::LoadFromClipboardFormat(TClipboardFormat, const TClipboardData*, const TPalette*) {
  throw EInvalidGraphic(SUnknownClipboardFormat);
}

void TGraphic::SaveToClipboardFormat(TClipboardFormat&, TClipboardData&, TPaletteHandle&) {
  throw EInvalidGraphic(SUnknownClipboardFormat);
}

void TGraphic::SetTransparent(bool Value) {
  if (Value != Transparent_) {
    Transparent_ = Value;
    Changed(this);
  }
}

bool TGraphic::Equals(TGraphic& Other) {
  if (&Other == this) return true;
  if (ClassName() != Other.ClassName()) return false;
  // Settled before any saving: two empty pictures of one class are equal, an empty and a filled
  // one are not.
  if (Empty() || Other.Empty()) return Empty() == Other.Empty();
  TMemoryStream a, b;
  SaveToStream(a);
  Other.SaveToStream(b);
  return a.Data() == b.Data();
}

// Setting true notifies through Changed, even when already modified; clearing is silent.
void TGraphic::SetModified(bool Value) {
  if (Value)
    Changed(this);
  else
    Modified_ = false;
}

void TGraphic::Changed(TObject*) {
  Modified_ = true;
  if (OnChange) OnChange(this);
}

void TGraphic::Progress(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                        const TRect& R, const std::string& Msg) {
  if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

}  // namespace colvarin
