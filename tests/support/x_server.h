#pragma once
// Tests that need a real X server: a window manager that frames and places
// windows, or the real pointer driving the toolkit's own drag loop. Their
// test suites are named "XServer..." so that CTest labels them x11 and
// scripts/test runs them under Xvfb with a window manager; elsewhere they
// skip.

#include <QRect>
#include <QString>

#include <functional>

#include <gtest/gtest.h>

class QWidget;

namespace test_support {

// Why this process cannot run an X test: empty on an X display (the xcb
// platform) that also has `tool` on the path when one is named.
QString XServerMissing(const char *tool = nullptr);

// True where the X tests must run (TESSALY_X_TESTS=1, set by scripts/test
// for its run under Xvfb): there a missing server fails instead of skipping.
bool XTestsRequired();

// Waits up to `waitMs` until the window manager has framed and mapped
// `window` (its outer rectangle, as the window system reports it, is larger
// than its inner one) and, when given, `outer` holds of that outer rectangle;
// true when both came to be.
bool WaitForFrame(const QWidget &window, const std::function<bool(const QRect &outer)> &outer = {},
                  int waitMs = 3000);

} // namespace test_support

// Skips the test, or fails it where X tests are required, unless the X
// server (and `tool`, when named) is there.
#define TESSALY_REQUIRE_X_SERVER(tool)                                                             \
    do {                                                                                           \
        const QString missing = test_support::XServerMissing(tool);                                \
        if (missing.isEmpty())                                                                     \
            break;                                                                                 \
        if (test_support::XTestsRequired())                                                        \
            FAIL() << missing.toStdString();                                                       \
        GTEST_SKIP() << missing.toStdString();                                                     \
    } while (false)
