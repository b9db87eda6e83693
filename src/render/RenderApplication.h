// Drawing text needs Qt's font database, which only a QGuiApplication provides. A
// program without windows (the converter) makes one on the offscreen platform, so
// it runs without a display.
#pragma once

#include <QGuiApplication>

#include <memory>

namespace colvarin {

class TRenderApplication {
public:
  // Does nothing when the process already has a Qt application.
  TRenderApplication(int& Argc, char** Argv);
  ~TRenderApplication();
  TRenderApplication(const TRenderApplication&) = delete;
  TRenderApplication& operator=(const TRenderApplication&) = delete;

private:
  std::unique_ptr<QGuiApplication> Application_;
};

}  // namespace colvarin
