// The base of the extension blocks, their class references and the frame's extension list.
#pragma once

#include <memory>

#include "gif/GIFItem.h"

namespace colvarin {

class TGIFSubImage;
class TGIFExtension;

// A class reference of the extension registries: how to create an instance and how
// to refine the class from the bytes that follow the label.
struct TGIFExtensionClass {
  const char* Name;
  std::unique_ptr<TGIFExtension> (*Create)(TGIFSubImage* Frame);
  // Given the stream just after the label, answers a more specific class (or Self, or none).
  const TGIFExtensionClass* (*ResolveClass)(const TGIFExtensionClass* Self, TStream& Stream);
};
// The base answer of ResolveClass: the class that was asked.
const TGIFExtensionClass* ResolveToSelf(const TGIFExtensionClass* Self, TStream& Stream);

class TGIFExtension : public TGIFItem {
public:
  explicit TGIFExtension(TGIFSubImage* Frame);
  // Leaves the frame's extension list without being destroyed a second time.
  ~TGIFExtension() override;
  std::string ClassName() const override { return "TGIFExtension"; }

  TGIFSubImage* Frame() const { return Frame_; }
  TGIFFileVersion FileVersion() const override { return fv89a; }
  virtual uint8_t BlockLabel() const = 0;
  // Writes 0x21 and the label; subclasses add their body.
  void SaveToStream(TStream& Stream) override;
  // Reads and checks 0x21 and the label; subclasses read their body.
  void LoadFromStream(TStream& Stream) override;

protected:
  TGIFSubImage* Frame_;
};

class TGIFExtensionList : public TGIFList {
public:
  TGIFExtensionList(TGIFImage* Picture, TGIFSubImage* Frame) : TGIFList(Picture), Frame_(Frame) {}
  std::string ClassName() const override { return "TGIFExtensionList"; }
  TGIFExtension* Extension(int Index) const { return static_cast<TGIFExtension*>(Item(Index)); }
  int Add(std::unique_ptr<TGIFExtension> Extension) { return TGIFList::Add(std::move(Extension)); }
  // Reads extensions up to the next image separator, trailer or bad introducer.
  void LoadFromStream(TStream& Stream, TGIFSubImage* Frame);

private:
  TGIFSubImage* Frame_;
};

// Registries: label -> class, application identifier -> class; the newest entry wins.
void RegisterExtension(uint8_t Label, const TGIFExtensionClass* Class);
const TGIFExtensionClass* FindExtension(uint8_t Label);
void RegisterAppExtension(const char Identifier[11], const TGIFExtensionClass* Class);
const TGIFExtensionClass* FindAppExtension(const uint8_t Identifier[11]);
// The class for the extension whose label comes next in the stream (none when
// unknown); the stream is left where it was.
const TGIFExtensionClass* FindExtensionClass(TStream& Stream);

}  // namespace colvarin
