/*
 * Turns the logical screen descriptor and the global colour map into the opening bytes of a GIF
 * stream and back. Saving takes the version and colour depths from the owning picture, so its
 * frames must be in place first. The packed flags are rebuilt on save and decide whether the map
 * follows; on load the same flag bit decides whether a map is read or cleared.
 */
#include "gif/GIFHeader.h"

#include <array>
#include <cctype>

#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "platform/ByteOrder.h"

namespace colvarin {

TGIFHeader::TGIFHeader(TGIFImage* Picture) : TGIFItem(Picture), GlobalMap_(this) { Clear(); }

void TGIFHeader::Clear() {
  GlobalMap_.Clear();
  LogicalScreen = {};
}

void TGIFHeader::Assign(const TPersistent* Source) {
  if (const auto* header = dynamic_cast<const TGIFHeader*>(Source)) {
    if (header == this) return;
    GlobalMap_.Assign(&header->GlobalMap_);
    LogicalScreen = header->LogicalScreen;
    return;
  }
  // A bare colour map carries no screen data, so the descriptor goes back to zeros before the map
  // is copied.
  if (const auto* map = dynamic_cast<const TGIFColorMap*>(Source)) {
    Clear();
    GlobalMap_.Assign(map);
    return;
  }
  TGIFItem::Assign(Source);
}

void TGIFHeader::PrepareScreenDescriptor() {
  uint8_t flags = 0;
  if (GlobalMap_.Count() > 0) {
    flags |= 0x80;
    if (GlobalMap_.Sorted()) flags |= 0x08;
  }
  const int resolution = Picture_ ? Picture_->MaxColorResolution() : GlobalMap_.TableBits() - 1;
  // Depths are stored less one in three bits. With no picture and an unsorted map whose
  // TableBits() is 8, the byte is 0x80 | 0x70 | 0x07 = 0xF7.
  flags |= static_cast<uint8_t>((resolution & 7) << 4);
  int size;
  if (GlobalMap_.Count() > 0)
    size = GlobalMap_.TableBits() - 1;
  else
    size = (Picture_ ? Picture_->MaxBitsPerPixel() : 0) - 1;
  flags |= static_cast<uint8_t>(size & 7);
  LogicalScreen.PackedFields = flags;
}

void TGIFHeader::SaveToStream(TStream& Stream) {
  const TGIFFileVersion version = Picture_ ? Picture_->FileVersion() : fvUnknown;
  // A picture without frames reports fvUnknown, so it is refused here before a byte is written.
  if (version == fvUnknown) throw GIFException(sBadVersion);
  Stream.WriteBuffer(version == fv87a ? "GIF87a" : "GIF89a", 6);
  PrepareScreenDescriptor();
  uint8_t bytes[7] = {
      static_cast<uint8_t>(LogicalScreen.ScreenWidth), static_cast<uint8_t>(LogicalScreen.ScreenWidth >> 8),
      static_cast<uint8_t>(LogicalScreen.ScreenHeight), static_cast<uint8_t>(LogicalScreen.ScreenHeight >> 8),
      LogicalScreen.PackedFields, LogicalScreen.BackgroundColorIndex, LogicalScreen.AspectRatio};
  Stream.WriteBuffer(bytes, 7);
  if (LogicalScreen.PackedFields & 0x80) GlobalMap_.SaveToStream(Stream);
}

namespace {
bool IsSignature(const uint8_t* b) {
  return std::toupper(b[0]) == 'G' && std::toupper(b[1]) == 'I' && std::toupper(b[2]) == 'F';
}
}  // namespace

void TGIFHeader::LoadFromStream(TStream& Stream) {
  const int64_t start = Stream.Position();
  uint8_t signature[6];
  ReadExact(Stream, signature, 6);
  if (!IsSignature(signature)) {
    // A file may carry four bytes in front of its signature.
    Stream.SetPosition(start + 4);
    ReadExact(Stream, signature, 6);
    if (!IsSignature(signature)) throw GIFException(sBadSignature);
  }
  std::array<uint8_t, 7> b;
  ReadExact(Stream, b.data(), b.size());
  LogicalScreen.ScreenWidth = LoadLE16(b, 0);
  LogicalScreen.ScreenHeight = LoadLE16(b, 2);
  LogicalScreen.PackedFields = b[4];
  LogicalScreen.BackgroundColorIndex = b[5];
  LogicalScreen.AspectRatio = b[6];
  // The low three bits give the table length: 0 means 2 << 0 = 2 colours, 7 means 2 << 7 = 256.
  if (b[4] & 0x80)
    GlobalMap_.LoadFromStream(Stream, 2 << (b[4] & 7));
  else
    GlobalMap_.Clear();
}

}  // namespace colvarin
