/*
 * Builds the HighResolution QPrinter objects the library prints on: one picked from the machine's
 * printers, with PDF output as the last resort, and a fresh PDF printer that takes over another
 * printer's settings. Neither function keeps state, and the caller owns each returned printer.
 */
#include "printlib/printers.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace vokprint {

std::unique_ptr<QPrinter> CreateDefaultPrinter()
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer the first listed printer is used; if there are none, info stays
    // null.
    if (info.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (!printers.isEmpty())
            info = printers.first();
    }
    if (!info.isNull())
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // No printer at all: a PDF printer still lets preview and print run. Its output file name is
    // not set here.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

std::unique_ptr<QPrinter> CreatePdfPrinterLike(const QPrinter &printer)
{
    // The copy's output format is set first, so the settings that follow are applied to a PDF
    // printer.
    auto copy = std::make_unique<QPrinter>(QPrinter::HighResolution);
    copy->setOutputFormat(QPrinter::PdfFormat);
    copy->setOutputFileName(printer.outputFileName());
    copy->setResolution(printer.resolution());
    copy->setPageLayout(printer.pageLayout());
    copy->setFullPage(printer.fullPage());
    copy->setColorMode(printer.colorMode());
    copy->setCopyCount(printer.copyCount());
    copy->setCollateCopies(printer.collateCopies());
    copy->setPageOrder(printer.pageOrder());
    copy->setPdfVersion(printer.pdfVersion());
    copy->setDocName(printer.docName());
    copy->setCreator(printer.creator());
    return copy;
}

} // namespace vokprint
