// The picture container and the process-wide registries that map file
// extensions and clipboard formats to picture classes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Graphic.h"

namespace colvarin {

class TBitmap;

// A picture class: its name and how to make a fresh, empty instance.
struct TGraphicClass {
  std::string Name;
  std::function<std::unique_ptr<TGraphic>()> Create;
  bool operator==(const TGraphicClass& Other) const { return Name == Other.Name; }
};

template <class T>
TGraphicClass GraphicClassOf(const std::string& Name) {
  return {Name, [] { return std::unique_ptr<TGraphic>(std::make_unique<T>()); }};
}

struct TFileFormat {
  std::string Extension;  // lower case, no dot; empty for names without extension
  std::string Description;
  TGraphicClass GraphicClass;
};

class TPicture : public TPersistent {
public:
  TPicture() = default;
  ~TPicture() override;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  std::string ClassName() const override { return "TPicture"; }

  TGraphic* Graphic() const { return Graphic_.get(); }
  // Copies Value into a fresh instance of its class (none: empties the picture).
  void SetGraphic(const TGraphic* Value);
  // Takes ownership of a graphic without copying.
  void SetGraphic(std::unique_ptr<TGraphic> Value);
  // Gives back the graphic and leaves the picture empty, without notifying.
  std::unique_ptr<TGraphic> ReleaseGraphic();
  // The graphic as a bitmap; replaces any other graphic with an empty bitmap first.
  TBitmap& Bitmap();
  int Width() const;
  int Height() const;
  bool Empty() const { return !Graphic_ || Graphic_->Empty(); }

  // Finds the class by the extension (case does not matter), makes it read the
  // file, and only then replaces the graphic. An unknown extension raises
  // EInvalidGraphic before the file is opened.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);
  // The size of the picture in the file, read from its header by the class LoadFromFile
  // would pick; nothing when that class cannot tell before decoding.
  static std::optional<TPictureDimensions> ReadDimensionsFromFile(const std::string& FileName);
  void LoadFromClipboardFormat(TClipboardFormat Format, const TClipboardData* Data,
                               const TPalette* Palette);
  void SaveToClipboardFormat(TClipboardFormat& Format, TClipboardData& Data,
                             TPaletteHandle& Palette);
  static bool SupportsClipboardFormat(TClipboardFormat Format);

  void Assign(const TPersistent* Source) override;

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;
  virtual void Changed(TObject* Sender);

  // Registries. Lookups search from the newest entry back, so the last class
  // registered for an extension or format wins.
  static void RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                 const TGraphicClass& GraphicClass);
  static void RegisterClipboardFormat(TClipboardFormat Format, const TGraphicClass& GraphicClass);
  static void UnregisterGraphicClass(const std::string& ClassName);
  static std::optional<TFileFormat> FindFileFormat(const std::string& Extension);
  static std::optional<TGraphicClass> FindClipboardFormat(TClipboardFormat Format);
  static std::vector<TFileFormat> FileFormats();
  // Forgets every registration (tests start from a clean registry).
  static void ClearRegistrations();

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  void Attach(std::unique_ptr<TGraphic> Graphic);
  std::unique_ptr<TGraphic> Graphic_;
};

// The extension of a file name: the text after the last dot of the name part, lower case; empty when none.
std::string FileExtension(const std::string& FileName);

}  // namespace colvarin
