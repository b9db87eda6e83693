// The print report: one A4 portrait page carrying the picture element QRImage1.
#pragma once

#include <QString>

#include "ui/QRImageAdapter.h"
#include "ui/ReportPrinter.h"

class QPrinter;

namespace colvarin {

class TQuickReportImage {
public:
  TQuickReportImage();

  // The report's title, used as the print job's name.
  static inline const QString Title = QStringLiteral(" Aperçu avant impression");
  static constexpr double kMarginMm = 10;

  TQRImageAdapter QRImage1;

  // Prints the page once on the printer the factory gives (the default printer
  // unless replaced); EPrinter when there is none or it refuses the job.
  void Print();
  // Prints the page on a printer already chosen (a PDF file, for example).
  void PrintTo(QPrinter& Printer);

  void SetPrinterFactory(TPrinterFactory Factory) { PrinterFactory_ = std::move(Factory); }

private:
  TPrinterFactory PrinterFactory_;
};

}  // namespace colvarin
