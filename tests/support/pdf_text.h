#pragma once
// Reading printed PDF files back as text, through poppler's pdftotext.

#include <QString>

namespace test_support {

// Whether pdftotext can be run here.
bool HavePdfText();

// The text of a PDF file, its layout kept and page breaks as form feeds;
// empty when it cannot be read.
QString PdfText(const QString &path);

} // namespace test_support
