#include "tessaly/widgets/help.h"

#include <gtest/gtest.h>

namespace {

TEST(Help, CommandTableAndItsDefault)
{
    const std::pair<int, int> cases[] = {{0, 0},   {1, 15}, {2, 18},  {4, 1},  {8, 14}, {10, 13},
                                         {15, 16}, {16, 3}, {17, 17}, {18, 0}, {40, 0}, {-1, 0}};
    for (const auto &[index, command] : cases)
        EXPECT_EQ(NUQ_HelpCommand(index), command) << index;
}

} // namespace
