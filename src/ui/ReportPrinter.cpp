/*
 * Finds the default printer and prints reports; for a native queue the pages take a detour: queue
 * check, drawing into a temporary PDF, submission under the queue's name.
 */
#include "ui/ReportPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include "platform/Exceptions.h"
#include "ui/PrintQueue.h"

namespace colvarin {

std::unique_ptr<QPrinter> DefaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) throw EPrinter(SNoDefaultPrinter);
  return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void PrintReport(QPrinter& Printer, const std::function<void(QPrinter&)>& DrawPages) {
  if (Printer.outputFormat() != QPrinter::NativeFormat) {
    DrawPages(Printer);
    return;
  }
  const std::string queue = Printer.printerName().toStdString();
  // Checked before drawing, so that a refusal here costs no rendering.
  CheckPrintQueue(queue);
  // Deleted with its PDF when the function ends, by return or by exception.
  const QTemporaryDir folder;
  if (!folder.isValid()) throw EPrinter(SPrintRefused);
  const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
  Printer.setOutputFormat(QPrinter::PdfFormat);
  Printer.setOutputFileName(pdf);
  DrawPages(Printer);
  SubmitPrintFile(queue, pdf.toStdString(), Printer.docName().toStdString());
}

}  // namespace colvarin
