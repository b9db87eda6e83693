// The printer a report goes to: the desktop's default printer (CUPS through Qt).
#pragma once

#include <functional>
#include <memory>

class QPrinter;

namespace colvarin {

// Message of a printer that does not take the job.
inline constexpr const char* SPrintRefused = "Erreur d'impression";

// The default printer; EPrinter with SNoDefaultPrinter when the desktop has none.
std::unique_ptr<QPrinter> DefaultPrinter();

using TPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;

// Draws the pages on the printer. A printer that writes a file (PDF) gets them
// straight; a queue of the print system gets them as a PDF job whose refusal,
// like a missing or stopped queue, raises EPrinter with the system's reason.
void PrintReport(QPrinter& Printer, const std::function<void(QPrinter&)>& DrawPages);

}  // namespace colvarin
