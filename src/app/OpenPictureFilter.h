// The picture types offered by the open dialog.
#pragma once

#include <vector>

#include "ui/PictureDialogs.h"

namespace colvarin {

// Built from the readers registered at start-up.
std::vector<TFilterEntry> OpenPictureFilter();
// The save dialog's single entry.
const std::vector<TFilterEntry>& SaveGIFFilter();

}  // namespace colvarin
