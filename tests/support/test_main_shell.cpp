// Test entry of the shell's suites: the program's own application object on
// the offscreen platform, so what escapes an event handler is reported and
// the loop goes on, as in the program.
#include "tessaly/shell/application.h"

#include "support/held_input.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Offscreen unless a platform is named, so a check against a real window
    // manager can run the same tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TOrvCApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseHeldKeysAfterEachTest);
    return RUN_ALL_TESTS();
}
