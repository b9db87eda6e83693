#include "app/QuickReportImage.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <cmath>

#include "platform/Exceptions.h"

namespace colvarin {

namespace {

int ScreenPixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 0;
  return dpi > 0 ? dpi : 96;
}

}  // namespace

TQuickReportImage::TQuickReportImage() : PrinterFactory_(DefaultPrinter) {
  // 640 x 960 screen pixels at 96 pixels per inch, placed on the page itself.
  QRImage1.Bounds = {20.37, 20.90, 169.33, 254.0};
  QRImage1.Color = clWhite;
}

void TQuickReportImage::Print() {
  const std::unique_ptr<QPrinter> printer = PrinterFactory_();
  if (!printer) throw EPrinter(SNoDefaultPrinter);
  PrintReport(*printer, [this](QPrinter& Printer) { PrintTo(Printer); });
}

void TQuickReportImage::PrintTo(QPrinter& Printer) {
  Printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
  // Full page, after the layout: millimetres count from the paper's edge, not from the margins.
  Printer.setFullPage(true);
  Printer.setDocName(Title);
  Printer.setCopyCount(1);
  Printer.setDuplex(QPrinter::DuplexNone);
  Printer.setPrintRange(QPrinter::AllPages);
  QPainter painter;
  if (!painter.begin(&Printer)) throw EPrinter(SPrintRefused);
  const TPrintScale scale{ScreenPixelsPerInch(), Printer.resolution() / 254.0, Printer.resolution() / 254.0};
  // The detail band is white and empty; the element lies on the page, on top of it.
  QRImage1.Print(painter, scale);
  if (!painter.end()) throw EPrinter(SPrintRefused);
}

}  // namespace colvarin
