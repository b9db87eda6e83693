// Icons (.ico): the best image of the file, its colour image and its AND mask.
#pragma once

#include <functional>
#include <memory>

#include "platform/Graphic.h"

namespace colvarin {

class TBitmap;

// What the platform tells about an icon: its colour image and its AND mask
// (1 bit, same size; set bits are transparent).
struct TIconInfo {
  const TBitmap* Color = nullptr;
  const TBitmap* Mask = nullptr;
};

class TIcon : public TGraphic {
public:
  TIcon();
  ~TIcon() override;

  std::string ClassName() const override { return "TIcon"; }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TIcon>(); }

  // Draws the colour image, leaving the destination where the mask is set.
  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  int GetWidth() const override;
  int GetHeight() const override;
  bool GetEmpty() const override;
  // An icon keeps its size: EInvalidGraphicOperation "Impossible de modifier la taille d'une icône".
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  // Icons always draw through their mask.
  bool GetTransparent() const override { return true; }

  // Reads an icon file and keeps its largest image, the deepest of equal sizes.
  // Images with an alpha channel are kept as the desktop shows them on white:
  // blended, with only the fully transparent pixels in the mask.
  void LoadFromStream(TStream& Stream) override;
  // The image LoadFromStream would choose.
  std::optional<TPictureDimensions> ReadDimensions(TStream& Stream) override;
  // Writes a file of one image: the colour image and the AND mask.
  void SaveToStream(TStream& Stream) override;
  void Assign(const TPersistent* Source) override;

  // Empty bitmaps before anything is loaded.
  const TBitmap& ColorImage() const { return *Color_; }
  const TBitmap& AndMask() const { return *Mask_; }

protected:
  // A bitmap receives the colour image.
  void AssignTo(TPersistent* Dest) const override;

private:
  std::unique_ptr<TBitmap> Color_;
  std::unique_ptr<TBitmap> Mask_;
};

// Decodes the PNG-compressed image of an icon file (the usual form of 256 x 256
// images) into a picture that draws with its transparency. The PNG reader lives
// above the platform, so start-up installs it; without one such images are passed over.
using TIconPngDecoder = std::function<std::unique_ptr<TGraphic>(TStream& Png)>;
void SetIconPngDecoder(TIconPngDecoder Decoder);

// The icon's colour image and AND mask; false for an empty icon.
bool GetIconInfo(const TIcon& Icon, TIconInfo& Info);

}  // namespace colvarin
