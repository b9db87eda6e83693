#include "render/RenderApplication.h"

namespace colvarin {

TRenderApplication::TRenderApplication(int& Argc, char** Argv) {
  if (QCoreApplication::instance()) return;
  // The converter never shows a window: the offscreen platform needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Application_ = std::make_unique<QGuiApplication>(Argc, Argv);
}

TRenderApplication::~TRenderApplication() = default;

}  // namespace colvarin
