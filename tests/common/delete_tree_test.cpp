/*
 * Deletes a prepared folder tree and checks what is left, inside it and outside. The fixture
 * builds a root with read-only entries and links that lead out of it, and the tests vary whether
 * the root itself goes and what kind of path is given. The outside folder is the control: it must
 * keep its files and its permissions whatever happens to the links.
 */
#include "common/text_utils.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tervane::common {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// root/ holds files (one read-only), a read-only sub-folder with a file, and links to a folder
// and a file outside root.
class DeleteTreeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_root / "sub" / "deeper");
        fs::create_directories(m_outside / "inner");
        WriteFile(m_outside / "keep.txt", "keep");
        WriteFile(m_outside / "inner" / "keep.txt", "keep");

        WriteFile(m_root / "plain.txt", "a");
        WriteFile(m_root / "readonly.txt", "b");
        fs::permissions(m_root / "readonly.txt", fs::perms::owner_read);
        WriteFile(m_root / "sub" / "deeper" / "c.txt", "c");
        // Write permission is taken away only after c.txt exists, since a file can neither be
        // created in nor removed from a folder without it. The deletion therefore has to restore
        // the permission first.
        fs::permissions(m_root / "sub" / "deeper", fs::perms::owner_read | fs::perms::owner_exec);
        fs::create_directory_symlink(m_outside, m_root / "sub" / "folder-link");
        fs::create_symlink(m_outside / "keep.txt", m_root / "file-link");
        fs::create_symlink(m_root / "missing", m_root / "dangling-link");
    }

    void ExpectOutsideUntouched() const
    {
        EXPECT_TRUE(fs::exists(m_outside / "keep.txt"));
        EXPECT_TRUE(fs::exists(m_outside / "inner" / "keep.txt"));
        // A permission change made through a link would land on its target, so the folder's owner
        // bits are checked along with the files.
        EXPECT_EQ(fs::status(m_outside).permissions() & fs::perms::owner_all, fs::perms::owner_all);
    }

    test::TempFolder m_temp;
    // Both paths are built from m_temp, so it has to be declared before them.
    fs::path m_root = m_temp.Path() / "root";
    fs::path m_outside = m_temp.Path() / "outside";
};

TEST_F(DeleteTreeTest, EmptiesTheFolderAndKeepsIt)
{
    EXPECT_EQ(CompleteDeleteDirFiles(m_root.string(), false), 0);

    EXPECT_TRUE(fs::is_directory(m_root));
    EXPECT_TRUE(fs::is_empty(m_root));
    ExpectOutsideUntouched();
}

TEST_F(DeleteTreeTest, RemovesTheFolderItselfWhenAsked)
{
    EXPECT_EQ(CompleteDeleteDirFiles(m_root.string() + "/", true), 0);

    // symlink_status() looks at the entry itself, so a link left behind would be noticed even if
    // its target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_root)));
    ExpectOutsideUntouched();
}

TEST_F(DeleteTreeTest, ReadOnlyTopFolderIsEmptied)
{
    fs::permissions(m_root, fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_EQ(CompleteDeleteDirFiles(m_root.string(), true), 0);

    EXPECT_FALSE(fs::exists(m_root));
}

TEST_F(DeleteTreeTest, LinkGivenAsTheFolderIsNeverFollowed)
{
    const fs::path link = m_temp.Path() / "link-to-outside";
    fs::create_directory_symlink(m_outside, link);

    // With false, the link stays and its target is not emptied; with true, just the link is
    // removed.
    EXPECT_EQ(CompleteDeleteDirFiles(link.string(), false), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    ExpectOutsideUntouched();

    EXPECT_EQ(CompleteDeleteDirFiles(link.string(), true), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    ExpectOutsideUntouched();
}

TEST_F(DeleteTreeTest, MissingFolderCountsAsNotRemoved)
{
    // The result differs by request: 1 when the absent folder itself was to be removed, 0 when
    // only its contents were.
    EXPECT_EQ(CompleteDeleteDirFiles((m_temp.Path() / "absent").string(), true), 1);
    EXPECT_EQ(CompleteDeleteDirFiles((m_temp.Path() / "absent").string(), false), 0);
}

} // namespace
} // namespace tervane::common
