#pragma once
// Input a test sends (Qt applies sent key presses to its record of held
// modifier keys) stays recorded after the test: a Ctrl sent by one test
// would turn the next test's plain selection into an added one. Installed by
// the widget suites' entries, this lets every test start with no key held.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

class ReleaseHeldKeysAfterEachTest : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            return;
        // A press of no key with none held, to a widget nobody sees.
        QWidget nobody;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
        QCoreApplication::sendEvent(&nobody, &press);
    }
};
