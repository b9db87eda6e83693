// The printable picture element of a report page: its own copy of a picture,
// placed in millimetres from the paper's top-left corner.
#pragma once

#include "platform/Color.h"
#include "platform/Picture.h"
#include "ui/PrintPlacement.h"

class QPainter;

namespace colvarin {

struct TMmRect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
};

class TQRImageAdapter {
public:
  TMmRect Bounds;
  TColor Color = clWhite;

  // Copies the picture: the element keeps it until the next assignment.
  void SetPicture(const TPicture& Value) { Picture_.Assign(&Value); }
  const TPicture& Picture() const { return Picture_; }

  // The element's rectangle in printer pixels.
  TRect PrinterRect(const TPrintScale& Scale) const;
  // Fills the element with its colour when the picture is empty; otherwise draws
  // the picture where PlacePrintedPicture puts it, clipped to the element.
  void Print(QPainter& Painter, const TPrintScale& Scale) const;

private:
  TPicture Picture_;
};

}  // namespace colvarin
