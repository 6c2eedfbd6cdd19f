#pragma once
// The printer the library prints on, chosen from what the machine offers.

#include <memory>

class QPrinter;

namespace vokprint {

// The system's default printer (CUPS), else the first printer there is,
// else a PDF printer, so that preview and print work on every machine.
std::unique_ptr<QPrinter> CreateDefaultPrinter();

// A new PDF printer with the settings of `printer`: its file, page layout,
// resolution, copies and document names. A PDF printer whose file could not
// be written stays broken (its writer ignores every later write), so a new
// one takes its place.
std::unique_ptr<QPrinter> CreatePdfPrinterLike(const QPrinter &printer);

} // namespace vokprint
