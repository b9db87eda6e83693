// The main window's clipboard commands: " Couper ", " Copier " and " Coller " of both panes.
#include <optional>

#include "app/PrincipalForm.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Clipboard.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"

namespace colvarin {

namespace {

void EmptyClipboard() {
  TClipboard& clipboard = Clipboard();
  clipboard.Open();
  try {
    clipboard.Clear();
  } catch (...) {
    clipboard.Close();
    throw;
  }
  clipboard.Close();
}

// A metafile goes on the clipboard as a bitmap drawn from it, without a palette.
bool IsMetafileName(const std::string& FileName) {
  const size_t dot = FileName.find_last_of("./");
  if (dot == std::string::npos || FileName[dot] != '.') return false;
  const std::string extension = FileName.substr(dot);
  return extension == ".WMF" || extension == ".wmf";
}

void CopyPicture(const TPicture& Picture, const std::string& ConsultedName) {
  if (Picture.Empty()) {
    EmptyClipboard();
    return;
  }
  if (!IsMetafileName(ConsultedName)) {
    Clipboard().Assign(&Picture);
    return;
  }
  TBitmap bitmap(Picture.Width(), Picture.Height(), pfDevice);
  bitmap.Canvas().Draw(0, 0, *Picture.Graphic());
  TClipboardFormat format = 0;
  TClipboardData data;
  TPaletteHandle palette;
  bitmap.SaveToClipboardFormat(format, data, palette);
  Clipboard().SetAsHandle(format, std::move(data));
}

// The clipboard's bitmap, read in full before any pane changes; none when the
// clipboard holds no bitmap, so a paste of text leaves the panes as they were.
std::optional<TBitmap> ClipboardBitmap() {
  TClipboard& clipboard = Clipboard();
  if (!clipboard.HasFormat(CF_BITMAP)) return std::nullopt;
  const std::optional<TClipboardData> data = clipboard.GetAsHandle(CF_BITMAP);
  if (!data) return std::nullopt;
  const std::unique_ptr<TPalette> palette = clipboard.HasFormat(CF_PALETTE) ? clipboard.GetPalette() : nullptr;
  TBitmap bitmap;
  bitmap.LoadFromClipboardFormat(CF_BITMAP, &*data, palette.get());
  if (bitmap.Empty()) return std::nullopt;
  return bitmap;
}

// Returns whether the clipboard held a bitmap, which then replaced the picture.
bool PasteInto(TPicture& Picture) {
  std::optional<TBitmap> bitmap = ClipboardBitmap();
  if (!bitmap) return false;
  Picture.SetGraphic(std::make_unique<TBitmap>(std::move(*bitmap)));
  return true;
}

void ClearPicture(TPicture& Picture) { Picture.SetGraphic(static_cast<const TGraphic*>(nullptr)); }

}  // namespace

// " Copier " of the source pane copies the adjusted picture.
void TPrincipalForm::Image32Click() { CopyPicture(Image1->Picture(), CurrentFileName()); }

void TPrincipalForm::Image4Click() {
  CopyPicture(Image1->Picture(), CurrentFileName());
  // The animation of the picture cut goes with it.
  Image1->SetAnimation(nullptr);
  ClearPicture(Image1->PictureOriginal());
}

// " Coller ": the pasted bitmap becomes the source picture; the sliders and file names stay.
void TPrincipalForm::Image5Click() {
  // The pasted picture replaces the one whose animation the pane plays.
  if (PasteInto(Image1->PictureOriginal())) Image1->SetAnimation(nullptr);
}

void TPrincipalForm::Image9Click() { CopyPicture(Image2->Picture(), SaveDialogGIF->FileName()); }

void TPrincipalForm::Image7Click() {
  CopyPicture(Image2->Picture(), SaveDialogGIF->FileName());
  ClearPicture(Image2->Picture());
}

// " Coller " on the result pane: it then holds a plain bitmap, not a GIF.
void TPrincipalForm::Image10Click() { PasteInto(Image2->Picture()); }

}  // namespace colvarin
