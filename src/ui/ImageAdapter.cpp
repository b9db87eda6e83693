/*
 * Connects the held picture's change notification to the view's Invalidate.
 */
#include "ui/ImageAdapter.h"

namespace colvarin {

TImageAdapter::TImageAdapter(QWidget* Parent) : TPictureView(Parent) {
  resize(105, 105);
  Picture_.OnChange = [this](TObject*) { Invalidate(); };
}

}  // namespace colvarin
