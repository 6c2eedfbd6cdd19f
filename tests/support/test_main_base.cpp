// Test entry of the base library's suites: a QCoreApplication, so timers,
// socket notifiers and posted events run as in the program, but no widget
// can be made.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
