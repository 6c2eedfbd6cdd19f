#pragma once
// The widget application the print library's harnesses need (its pages and
// dialogs are widgets), on the offscreen platform, with the library's error
// reports printed beside libFuzzer's own output.

#include "printlib/library_hooks.h"

#include <QApplication>

#include <cstdio>

namespace fuzz {

inline void EnsurePrintLibraryApplication()
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tessaly_fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the process ends
    APrintOnGlobalError = [](const char *text) { std::fprintf(stderr, "%s\n", text); };
}

} // namespace fuzz
