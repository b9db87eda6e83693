// The one exception type of the GIF code.
#pragma once

#include "platform/Exceptions.h"

namespace colvarin {

class GIFException : public EInvalidGraphic {
public:
  using EInvalidGraphic::EInvalidGraphic;
  std::string ClassName() const override { return "GIFException"; }
};

}  // namespace colvarin
