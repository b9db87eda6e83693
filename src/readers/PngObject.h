// The PNG picture class: reads PNG files and draws them by their kind of transparency.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Graphic.h"
#include "platform/LoadBudget.h"
#include "readers/PngChunks.h"
#include "readers/PngErrors.h"
#include "readers/PngHeader.h"

namespace colvarin {

enum TPNGTransparencyMode : uint8_t { tkOpaque, tkColorKey, tkAlpha };

// The chunks of one picture, in file order.
class TPNGList {
public:
  int Count() const { return static_cast<int>(Items_.size()); }
  TChunk& Item(int Index) const { return *Items_[static_cast<size_t>(Index)]; }
  TChunk& Add(std::unique_ptr<TChunk> Chunk) { return *Items_.emplace_back(std::move(Chunk)); }
  void Clear() { Items_.clear(); }
  // The first chunk of class T, or none.
  template <class T>
  T* ItemFromClass() const {
    for (const auto& c : Items_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }

private:
  std::vector<std::unique_ptr<TChunk>> Items_;
};

class TPNGObject : public TGraphic {
public:
  TPNGObject() { ResetGamma(); }
  std::string ClassName() const override { return "TPNGObject"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TPNGObject>(); }

  void LoadFromStream(TStream& Stream) override;
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  // Reads the picture chunk by chunk straight from Stream, with the same checks and errors,
  // for a caller that wants only its pixels: the file's bytes are not kept, so SaveToStream
  // writes nothing and the picture cannot be assigned to another PNG object.
  void LoadPixelsFromStream(TStream& Stream);
  // Writes back the bytes of the file that was read (encoding is not offered).
  void SaveToStream(TStream& Stream) override;
  void Assign(const TPersistent* Source) override;

  int GetWidth() const override;
  int GetHeight() const override;
  bool GetEmpty() const override { return Chunks_.Count() == 0; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  const TPalette* GetPalette() const override;
  void SetPalette(const TPalette* Value) override;
  bool GetTransparent() const override { return TransparencyMode() != tkOpaque; }

  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  void SaveToClipboardFormat(TClipboardFormat& Format, TClipboardData& Data,
                             TPaletteHandle& Palette) override;

  const TPNGList& Chunks() const { return Chunks_; }
  // The header chunk, or none before a header was read.
  TChunkIHDR* Header() const;
  uint8_t InterlaceMethod() const { return InterlaceMethod_; }
  void SetInterlaceMethod(uint8_t Value) { InterlaceMethod_ = Value; }
  TPNGTransparencyMode TransparencyMode() const;
  // The colour left out when drawing a tkColorKey picture (clNone when no pixel can have it,
  // and for 16-bit pictures, whose key is matched on whole samples as they are read).
  TColor ColorKey() const;
  // The decoded rows of a picture drawn as they are (opaque, 24 bits), given away without
  // a copy; the picture is left empty. Nothing, and the picture kept, for any other one.
  std::optional<TBitmap> ReleaseOpaqueBitmap();

  std::array<uint8_t, 256>& GammaLUT() { return GammaLUT_; }
  const std::array<uint8_t, 256>& GammaLUT() const { return GammaLUT_; }
  std::array<uint8_t, 256>& InverseGammaLUT() { return InverseGammaLUT_; }
  bool ImageDataDecoded() const { return DataDecoded_; }
  // What the compressed texts of the file being read may still inflate to.
  TLoadBudget& TextBudget() { return TextBudget_; }
  void SetImageDataDecoded() { DataDecoded_ = true; }

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  void ResetGamma();
  bool KeySharedByOpaqueEntry() const;
  void Reset();
  void LoadChunks(TStream& Stream);
  void DrawTo(TCanvas& Canvas, const TRect& Rect) const;
  void DrawAlphaBlended(TCanvas& Canvas, const TRect& Rect) const;

  TPNGList Chunks_;
  std::array<uint8_t, 256> GammaLUT_{};
  std::array<uint8_t, 256> InverseGammaLUT_{};
  uint8_t InterlaceMethod_ = 0;
  bool DataDecoded_ = false;
  TLoadBudget TextBudget_{TChunkzTXt::kMaxTextBytes};
  std::vector<uint8_t> FileBytes_;
};

}  // namespace colvarin
