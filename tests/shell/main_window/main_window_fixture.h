#pragma once
// A main window built in a temporary program directory, without splash or
// start pause, with an in-memory secret store and message boxes answered by
// a hook that records them.

#include "support/window_harness.h"

#include <gtest/gtest.h>

class MainWindowTest : public ::testing::Test, protected test_support::WindowHarness
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
};
