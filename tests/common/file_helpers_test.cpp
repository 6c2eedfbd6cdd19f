/*
 * Tests the directory helpers against a scratch tree. AGetAppDir and AGetCurrentDir give Qt's
 * program and current directories with a trailing slash. AGetFilesList appends to a caller's list
 * the names in a directory that match a wildcard mask and an attribute flag. It returns false on
 * no match, a missing directory or a null list. AClearDir deletes matching regular files, neither
 * following nor removing symbolic links and keeping subdirectories; with its second argument true
 * it also removes a directory it has emptied.
 */
#include "tessaly/common/file_helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- directories ------------------------------------------------------------

TEST(AGetAppDir, IsTheProgramDirectoryWithASlash)
{
    const std::string dir = AGetAppDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir, QCoreApplication::applicationDirPath().toStdString() + "/");
    // A second call gives the same text.
    EXPECT_EQ(AGetAppDir(), dir);
}

TEST(AGetCurrentDir, IsTheCurrentDirectoryWithASlash)
{
    EXPECT_EQ(AGetCurrentDir(), QDir::currentPath().toStdString() + "/");
}

// A scratch directory with files of several kinds, links and a subdirectory.
class ScratchDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Temp removes the whole tree when the fixture is destroyed.
        ASSERT_TRUE(Temp.isValid());
        Root = Temp.path().toStdString() + "/";
        ::mkdir((Root + "work").c_str(), 0700);
        ::mkdir((Root + "outside").c_str(), 0700);
        Work = Root + "work/";
        for (const char *name : {"a.drp", "B.DRP", "c.txt", ".hidden"})
            write(Work + name);
        // Mode 0400 makes this the tree's one read-only file.
        write(Work + "locked.db");
        ::chmod((Work + "locked.db").c_str(), 0400);
        ::mkdir((Work + "sub").c_str(), 0700);
        write(Work + "sub/inner.txt");
        write(Root + "outside/keep.txt");
        // Both links point outside work/, so a helper that followed them would reach outside/.
        EXPECT_EQ(::symlink((Root + "outside/keep.txt").c_str(), (Work + "link.txt").c_str()), 0);
        EXPECT_EQ(::symlink((Root + "outside").c_str(), (Work + "dirlink").c_str()), 0);
    }

    static void write(const std::string &path) { std::ofstream(path) << "x"; }
    // lstat reports on a link itself, so a kept link counts as existing whatever its target.
    static bool exists(const std::string &path)
    {
        struct stat st = {};
        return ::lstat(path.c_str(), &st) == 0;
    }
    static std::vector<std::string> sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir Temp;
    std::string Root;
    std::string Work;
};

TEST_F(ScratchDir, AGetFilesListFiltersByMaskAndAttributes)
{
    struct Case
    {
        const char *Mask;
        std::uint32_t Attributes;
        std::vector<std::string> Expected;
    };
    // Masks match without regard to case (B.DRP for *.drp), an empty mask matches every name, *.*
    // also matches a name with no dot, and ? stands for one character. AFileAnyFile lists regular
    // files, hidden and read-only ones included, but no directories or links; each other flag
    // selects only its own kind.
    const Case cases[] = {
        {"*.drp", AFileAnyFile, {"B.DRP", "a.drp"}},
        {"", AFileAnyFile, {".hidden", "B.DRP", "a.drp", "c.txt", "locked.db"}},
        {"*.*", AFileDirectory, {"sub"}},
        {"*", AFileReadOnly, {"locked.db"}},
        {"*", AFileHidden, {".hidden"}},
        {"*", AFileSymLink, {"dirlink", "link.txt"}},
        {"?.txt", AFileAnyFile, {"c.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Mask);
        std::vector<std::string> list;
        EXPECT_TRUE(AGetFilesList(&list, c.Attributes, Work, c.Mask));
        EXPECT_EQ(sorted(list), c.Expected);
    }
}

TEST_F(ScratchDir, AGetFilesListAppendsAndReportsFailures)
{
    std::vector<std::string> list{"kept"};
    // Blanks around the directory are trimmed, and the found name is appended after the existing
    // entry.
    EXPECT_TRUE(AGetFilesList(&list, AFileAnyFile, "  " + Work + "sub  ", ""));
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "inner.txt"}));
    // A mask with no match returns false.
    EXPECT_FALSE(AGetFilesList(&list, AFileAnyFile, Work, "*.none"));
    EXPECT_FALSE(AGetFilesList(&list, AFileAnyFile, Root + "missing", ""));
    EXPECT_FALSE(AGetFilesList(nullptr, AFileAnyFile, Work, ""));
}

TEST_F(ScratchDir, AGetFilesListWithoutDirectoryListsTheCurrentOne)
{
    const std::string previous = QDir::currentPath().toStdString();
    ASSERT_EQ(::chdir(Work.c_str()), 0);
    std::vector<std::string> list;
    const bool found = AGetFilesList(&list, AFileAnyFile, "", "*.drp");
    // The old directory is restored before any check, so a failing expectation cannot leave later
    // tests running in work/.
    ASSERT_EQ(::chdir(previous.c_str()), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(sorted(list), (std::vector<std::string>{"B.DRP", "a.drp"}));
}

TEST_F(ScratchDir, AClearDirDeletesOnlyMatchingRegularFiles)
{
    // Only the two .drp files go, matched without regard to case, so c.txt stays.
    AClearDir(Work, false, "*.drp");
    EXPECT_FALSE(exists(Work + "a.drp"));
    EXPECT_FALSE(exists(Work + "B.DRP"));
    EXPECT_TRUE(exists(Work + "c.txt"));

    AClearDir(Work, true, "");
    EXPECT_FALSE(exists(Work + "locked.db")); // read-only files go too
    EXPECT_FALSE(exists(Work + "c.txt"));
    EXPECT_FALSE(exists(Work + ".hidden"));
    // Links are neither followed nor removed, subdirectories are kept, so the
    // directory itself stays.
    EXPECT_TRUE(exists(Work + "link.txt"));
    EXPECT_TRUE(exists(Work + "sub/inner.txt"));
    EXPECT_TRUE(exists(Root + "outside/keep.txt"));
    EXPECT_TRUE(exists(Work));
}

TEST_F(ScratchDir, AClearDirRemovesTheEmptiedDirectory)
{
    // sub holds only one regular file, so once that file is deleted the emptied directory is
    // removed as well.
    AClearDir(Work + "sub", true, "");
    EXPECT_FALSE(exists(Work + "sub"));
    AClearDir(Root + "missing", true, ""); // nothing to do, nothing happens
}

TEST_F(ScratchDir, AClearDirLeavesALinkedDirectoryAlone)
{
    // With and without a trailing slash, a linked directory is neither emptied nor removed.
    AClearDir(Work + "dirlink", true, "");
    AClearDir(Work + "dirlink/", true, "");
    EXPECT_TRUE(exists(Root + "outside/keep.txt"));
    EXPECT_TRUE(exists(Work + "dirlink"));
}

} // namespace
