// The proportional picture view: shows the picture it holds, optionally centred,
// shrunk to fit keeping its proportions, or stretched.
#pragma once

#include "platform/Picture.h"
#include "ui/PictureView.h"

namespace colvarin {

class TImageAdapter : public TPictureView {
  Q_OBJECT
public:
  explicit TImageAdapter(QWidget* Parent = nullptr);

  // Every change of the picture repaints the view.
  TPicture& Picture() { return Picture_; }
  const TPicture& Picture() const { return Picture_; }

signals:
  // The picture was replaced or emptied (not merely changed in place).
  void pictureReplaced();

protected:
  TGraphic* DisplayedGraphic() const override { return Picture_.Graphic(); }

private:
  TPicture Picture_;
  const TGraphic* Shown_ = nullptr;
};

}  // namespace colvarin
