// Test entry of the widget suites: a QApplication on the offscreen platform
// unless one is named (the tests that need a real window manager run on
// xcb), so widgets, timers and socket notifiers behave as in the program.
#include "support/held_input.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseHeldKeysAfterEachTest);
    return RUN_ALL_TESTS();
}
