/*
 * Checks how one PC folder is read into a listing and searched. Entries are kept in byte order,
 * while look-ups ignore case, so names that differ only in case form a group. The fixture creates
 * such a pair and therefore needs a file system that tells case apart.
 */
#include "engine/pc_listing.h"

#include "engine_core_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tervane::engine {
namespace {

class PcListingTest : public ::testing::Test
{
protected:
    PcListingTest()
    {
        for (const char* name : {"b.txt", "B.txt", "a.TXT", "Sub", "z"})
            test::WriteFile(m_temp / name, "x");
        // The loop made Sub as a file like the others, so it has to go before a folder can take
        // its name.
        std::filesystem::remove(m_temp / "Sub");
        std::filesystem::create_directory(m_temp / "Sub");
    }

    test::TempFolder m_temp;
};

TEST_F(PcListingTest, EntriesComeInByteOrder)
{
    const PcFolderListing listing(m_temp.Path().string());
    ASSERT_TRUE(listing.Readable());
    std::vector<std::string> names;
    for (const PcEntry& entry : listing.Entries())
        names.push_back(entry.Name);
    // In byte order capitals come before small letters: "Sub" stands before "a.TXT", and the twins
    // "B.txt" and "b.txt" are not neighbours.
    EXPECT_EQ(names, (std::vector<std::string>{"B.txt", "Sub", "a.TXT", "b.txt", "z"}));
    EXPECT_TRUE(listing.Find("sub")->IsDir);
}

TEST_F(PcListingTest, FoldersComeInTheDeviceOrderWithoutLinks)
{
    for (const char* name : {"beta", "Alpha", "gamma"})
        std::filesystem::create_directory(m_temp / name);
    // The link points to a real folder, so leaving it out shows that links are not followed when
    // folders are collected.
    std::filesystem::create_directory_symlink(m_temp / "beta", m_temp / "Link");
    const PcFolderListing listing(m_temp.Path().string());
    std::vector<std::string> names;
    for (const PcEntry* entry : listing.FoldersInCaseOrder())
        names.push_back(entry->Name);
    // Here case is ignored, so "Sub" comes last, although byte order would put it ahead of "beta".
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma", "Sub"}));
}

TEST_F(PcListingTest, LookUpsIgnoreCaseAndPreferTheExactSpelling)
{
    const PcFolderListing listing(m_temp.Path().string());
    struct Row
    {
        const char* intent;
        const char* name;
        const char* found; // null: none
        // First entry in byte order whose name equals the searched one apart from case; it stays
        // the same whichever twin is asked for.
        const char* firstOfGroup;
        size_t groupSize;
    };
    const Row rows[] = {
        {"exact spelling of a twin", "b.txt", "b.txt", "B.txt", 2},
        {"the other twin", "B.txt", "B.txt", "B.txt", 2},
        {"neither twin's spelling: the first in byte order", "b.TXT", "B.txt", "B.txt", 2},
        {"single entry in another case", "A.txt", "a.TXT", "a.TXT", 1},
        {"a prefix is not a match", "b", nullptr, nullptr, 0},
        {"a longer name is not a match", "zz", nullptr, nullptr, 0},
        {"missing", "c.txt", nullptr, nullptr, 0},
    };
    for (const Row& row : rows) {
        const PcEntry* found = listing.Find(row.name);
        // A miss on either side becomes an empty string, so a null result fails the comparison
        // instead of being dereferenced.
        EXPECT_EQ(found ? found->Name : std::string(), row.found ? row.found : "") << row.intent;
        const PcEntry* first = listing.FirstOfCaseGroup(row.name);
        EXPECT_EQ(first ? first->Name : std::string(), row.firstOfGroup ? row.firstOfGroup : "")
            << row.intent;
        EXPECT_EQ(listing.CaseGroupSize(row.name), row.groupSize) << row.intent;
    }
}

TEST_F(PcListingTest, AMissingFolderIsUnreadableAndEmpty)
{
    const PcFolderListing listing(m_temp / "missing");
    EXPECT_FALSE(listing.Readable());
    EXPECT_TRUE(listing.Entries().empty());
    // A look-up in an unreadable listing is allowed and simply finds nothing.
    EXPECT_EQ(listing.Find("b.txt"), nullptr);
}

} // namespace
} // namespace tervane::engine
