// Owners of C handles: each handle is closed exactly once, when its owner
// goes or is reset, and never when it was given up.
#include "platform/unique_handle.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

bool IsOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

int OpenNull()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(UniqueFd, ClosesWhenItGoesOrIsResetButNotWhenReleased)
{
    int fd = OpenNull();
    ASSERT_GE(fd, 0);
    {
        const platform::UniqueFd owner(fd);
        EXPECT_TRUE(owner);
        EXPECT_TRUE(IsOpen(fd));
    }
    EXPECT_FALSE(IsOpen(fd));

    platform::UniqueFd owner(OpenNull());
    fd = owner.get();
    const int other = OpenNull();
    owner.reset(other);
    EXPECT_FALSE(IsOpen(fd));
    EXPECT_EQ(owner.get(), other);

    const int released = owner.release();
    EXPECT_FALSE(owner);
    EXPECT_EQ(owner.get(), -1);
    EXPECT_TRUE(IsOpen(released));
    const platform::UniqueFd again(released); // closed by its new owner
}

TEST(UniqueFd, MovingHandsTheDescriptorOverAndClosesTheOneReplaced)
{
    platform::UniqueFd first(OpenNull());
    platform::UniqueFd second(OpenNull());
    const int kept = first.get();
    const int replaced = second.get();
    second = std::move(first);
    EXPECT_FALSE(first); // a moved-from owner holds none
    EXPECT_EQ(second.get(), kept);
    EXPECT_FALSE(IsOpen(replaced));
    EXPECT_TRUE(IsOpen(kept));

    const platform::UniqueFd third(std::move(second));
    EXPECT_EQ(third.get(), kept);
    EXPECT_TRUE(IsOpen(kept));
}

TEST(AdoptDirectory, TheStreamOwnsTheDescriptorAndAFailureClosesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int dirFd = ::open(dir.path().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirFd, 0);
    {
        const platform::UniqueDir stream = platform::AdoptDirectory(platform::UniqueFd(dirFd));
        ASSERT_TRUE(stream);
        EXPECT_TRUE(IsOpen(dirFd));
    }
    EXPECT_FALSE(IsOpen(dirFd)); // closedir closed it

    // A descriptor that is no directory gives no stream and is closed.
    const int fileFd = OpenNull();
    EXPECT_FALSE(platform::AdoptDirectory(platform::UniqueFd(fileFd)));
    EXPECT_FALSE(IsOpen(fileFd));
    EXPECT_FALSE(platform::AdoptDirectory(platform::UniqueFd()));
}

} // namespace
