// Registers the GIF picture class and the "GIF Image" clipboard format with the picture container.
#pragma once

namespace colvarin {

void RegisterGIFImage();

}  // namespace colvarin
