/*
 * Reads a run of extension blocks into a frame's list, choosing the class of each from two
 * registries, one keyed by label and one by an 11-byte application identifier. The list reads the
 * 0x21, lets FindExtensionClass look ahead, steps back, and has the new object read its block from
 * the 0x21 on. Classes are compared by address, so a class reference must stay one object while
 * registered.
 */
#include "gif/GIFExtension.h"

#include <cstring>
#include <vector>

#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFSubImage.h"

namespace colvarin {

const TGIFExtensionClass* ResolveToSelf(const TGIFExtensionClass* Self, TStream&) { return Self; }

TGIFExtension::TGIFExtension(TGIFSubImage* Frame) : TGIFItem(Frame ? Frame->Picture() : nullptr), Frame_(Frame) {}

TGIFExtension::~TGIFExtension() {
  if (Frame_) Frame_->Extensions().Remove(this);
}

void TGIFExtension::SaveToStream(TStream& Stream) {
  const uint8_t b[2] = {0x21, BlockLabel()};
  Stream.WriteBuffer(b, 2);
}

void TGIFExtension::LoadFromStream(TStream& Stream) {
  uint8_t b[2];
  ReadExact(Stream, b, 2);
  if (b[0] != 0x21) throw GIFException(sBadExtensionLabel);
  if (b[1] != BlockLabel()) throw GIFException(sBadExtensionInstance);
}

void TGIFExtensionList::LoadFromStream(TStream& Stream, TGIFSubImage* Frame) {
  int b = ReadByteOrEnd(Stream);
  // At the end of the stream there is no byte to give back, so the step back below is left out.
  if (b < 0) return;
  while (b != 0x2C && b != 0x3B) {
    if (b != 0x21) {
      ReportWarning(1, sBadExtensionLabel);
      break;
    }
    const TGIFExtensionClass* cls = FindExtensionClass(Stream);
    if (!cls) throw GIFException(sUnknownExtension);
    // The look-ahead left the stream on the label; one byte back is the 0x21, which the
    // extension's own LoadFromStream checks.
    Stream.Seek(-1, TSeekOrigin::soCurrent);
    std::unique_ptr<TGIFExtension> extension = cls->Create(Frame);
    extension->LoadFromStream(Stream);
    Add(std::move(extension));
    b = ReadByteOrEnd(Stream);
    if (b < 0) return;
  }
  Stream.Seek(-1, TSeekOrigin::soCurrent);
}

namespace {
struct LabelEntry {
  uint8_t Label;
  const TGIFExtensionClass* Class;
};
struct AppEntry {
  uint8_t Identifier[11];
  const TGIFExtensionClass* Class;
};

// Built on the first call, so the built-in entries precede those of RegisterExtension, even during
// static initialisation.
std::vector<LabelEntry>& ExtensionRegistry() {
  static std::vector<LabelEntry> registry = [] {
    std::vector<LabelEntry> r;
    r.push_back({0x01, TGIFTextExtension::Class()});
    r.push_back({0xF9, TGIFGraphicControlExtension::Class()});
    r.push_back({0xFE, TGIFCommentExtension::Class()});
    r.push_back({0xFF, TGIFApplicationExtension::Class()});
    return r;
  }();
  return registry;
}

std::vector<AppEntry>& AppExtensionRegistry() {
  static std::vector<AppEntry> registry = [] {
    std::vector<AppEntry> r(2);
    std::memcpy(r[0].Identifier, "NETSCAPE2.0", 11);
    r[0].Class = TGIFAppExtNSLoop::Class();
    std::memcpy(r[1].Identifier, "ANIMEXTS1.0", 11);
    r[1].Class = TGIFAppExtNSLoop::Class();
    return r;
  }();
  return registry;
}
}  // namespace

void RegisterExtension(uint8_t Label, const TGIFExtensionClass* Class) { ExtensionRegistry().push_back({Label, Class}); }

const TGIFExtensionClass* FindExtension(uint8_t Label) {
  const auto& r = ExtensionRegistry();
  for (auto it = r.rbegin(); it != r.rend(); ++it)
    if (it->Label == Label) return it->Class;
  return nullptr;
}

void RegisterAppExtension(const char Identifier[11], const TGIFExtensionClass* Class) {
  AppEntry e{};
  std::memcpy(e.Identifier, Identifier, 11);
  e.Class = Class;
  AppExtensionRegistry().push_back(e);
}

const TGIFExtensionClass* FindAppExtension(const uint8_t Identifier[11]) {
  const auto& r = AppExtensionRegistry();
  for (auto it = r.rbegin(); it != r.rend(); ++it)
    if (std::memcmp(it->Identifier, Identifier, 11) == 0) return it->Class;
  return nullptr;
}

const TGIFExtensionClass* FindExtensionClass(TStream& Stream) {
  const int64_t start = Stream.Position();
  const int label = ReadByteOrEnd(Stream);
  const TGIFExtensionClass* cls = label < 0 ? nullptr : FindExtension(static_cast<uint8_t>(label));
  // Refines until a class answers itself, with each round reading on from where the last one
  // stopped. Label 0xFF gives the application class, which reads 11 and NETSCAPE2.0 and answers
  // the looping class; that one reads the next byte, usually 3, and answers itself.
  while (cls) {
    const TGIFExtensionClass* next = cls->ResolveClass(cls, Stream);
    if (next == cls) break;
    cls = next;
  }
  Stream.SetPosition(start);
  return cls;
}

}  // namespace colvarin
