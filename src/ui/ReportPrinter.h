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

}  // namespace colvarin
