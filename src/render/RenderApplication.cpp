#include "render/RenderApplication.h"

#include <cstdio>

namespace colvarin {

namespace {

// The converter's error output is its own: Qt's remarks (a missing runtime folder, a pen
// width out of range) are dropped, and only its critical and fatal messages pass.
void QuietMessages(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
  if (Type == QtCriticalMsg || Type == QtFatalMsg) std::fprintf(stderr, "%s\n", Message.toLocal8Bit().constData());
}

}  // namespace

TRenderApplication::TRenderApplication(int& Argc, char** Argv) {
  if (QCoreApplication::instance()) return;
  // The converter never shows a window: the offscreen platform needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietMessages);
  Application_ = std::make_unique<QGuiApplication>(Argc, Argv);
}

TRenderApplication::~TRenderApplication() = default;

}  // namespace colvarin
