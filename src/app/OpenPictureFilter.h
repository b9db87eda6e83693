// The picture types offered by the open dialog.
#pragma once

#include <vector>

#include "ui/PictureDialogs.h"

namespace colvarin {

const std::vector<TFilterEntry>& OpenPictureFilter();
// The save dialog's single entry.
const std::vector<TFilterEntry>& SaveGIFFilter();

}  // namespace colvarin
