/*
 * Opens the desktop's default printer at high resolution, and throws before building a QPrinter
 * when there is none.
 */
#include "ui/ReportPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "platform/Exceptions.h"

namespace colvarin {

std::unique_ptr<QPrinter> DefaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) throw EPrinter(SNoDefaultPrinter);
  return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

}  // namespace colvarin
