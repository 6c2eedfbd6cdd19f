#pragma once
// The printer the library prints on, chosen from what the machine offers.

#include <memory>

class QPrinter;

namespace vokprint {

// The system's default printer (CUPS), else the first printer there is,
// else a PDF printer, so that preview and print work on every machine.
std::unique_ptr<QPrinter> CreateDefaultPrinter();

} // namespace vokprint
