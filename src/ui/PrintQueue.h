// Jobs handed to a queue of the print system, with its answer: Qt's own
// hand-over drops the answer, so a refused job would vanish without a word.
#pragma once

#include <string>

namespace colvarin {

// EPrinter with the print system's reason when the queue ("name" or
// "name/instance") does not exist or is stopped.
void CheckPrintQueue(const std::string& Queue);

// Hands a PDF file to the queue as one job on A4, one-sided, named Title;
// EPrinter with the print system's reason when the queue does not take it.
void SubmitPrintFile(const std::string& Queue, const std::string& PdfFile, const std::string& Title);

}  // namespace colvarin
