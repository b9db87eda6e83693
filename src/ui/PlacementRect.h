// Where a picture view draws its picture inside its client area.
#pragma once

#include "platform/Types.h"

namespace colvarin {

struct TPlacementSettings {
  bool Center = false;
  bool Proportional = false;
  bool Stretch = false;
  int ZoomX = 100;  // percent
  int ZoomY = 100;
};

// The rectangle, in client coordinates, into which a Width x Height picture is
// drawn in a ClientWidth x ClientHeight view. A picture that fits is never enlarged.
TRect PlacementRect(int Width, int Height, int ClientWidth, int ClientHeight, const TPlacementSettings& Settings);

}  // namespace colvarin
