#include "ui/ImageAdapter.h"

namespace colvarin {

TImageAdapter::TImageAdapter(QWidget* Parent) : TPictureView(Parent) {
  resize(105, 105);
  Picture_.OnChange = [this](TObject*) {
    Invalidate();
    // A new graphic exists before the one it replaces goes, so a replacement always
    // changes the address.
    if (Picture_.Graphic() == Shown_) return;
    Shown_ = Picture_.Graphic();
    emit pictureReplaced();
  };
}

}  // namespace colvarin
