/*
 * Checks how the device API lists folders, by walking with find-first and find-next or by fetching
 * all records at once with CeFindAllFiles. FindTest extends the common fixture with a Docs folder
 * of mixed names, prepared on the host. A walk owns a handle that must be closed, and a fetched
 * record array must be given back with CeRapiFreeBuffer. Results are compared in order, so the
 * sorting without regard to case is part of what is tested.
 */
#include "simulator_fixture.h"

#include <cstring>

namespace tervane::devsim::testing {
namespace {

// Adds five files and two folders under Docs. One folder is called sub2.txt, so a pattern with an
// extension has to match folders too.
class FindTest : public SimulatorTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, as it creates the root that Host refers to.
        SimulatorTest::SetUp();
        // Each file contains its own name, so its size equals the length of the name: 5 bytes for
        // a.txt, 6 for readme.
        for (const char* name : {"a.txt", "B.TXT", "ab.doc", "c", "readme"})
            WriteHostFile(Host("Docs/") + name, name);
        ::mkdir(Host("Docs/Sub").c_str(), 0755);
        ::mkdir(Host("Docs/sub2.txt").c_str(), 0755);
    }
};

TEST_F(FindTest, WildcardsInTheLastPart)
{
    using Names = std::vector<std::string>;
    struct Row
    {
        const char* intent;
        const char* pattern;
        Names expected;
    };
    // Patterns match the whole name without regard to case, and *.* also matches names without a
    // dot, such as c and readme. The expected lists are sorted the same way: B.TXT comes after
    // ab.doc, although an upper-case B precedes a lower-case a in plain byte order. A pattern
    // without a match and a missing folder both give an empty list.
    const Row rows[] = {
        {"star dot star is everything", "\\Docs\\*.*",
         {"a.txt", "ab.doc", "B.TXT", "c", "readme", "Sub", "sub2.txt"}},
        {"star is everything", "\\docs\\*", {"a.txt", "ab.doc", "B.TXT", "c", "readme", "Sub", "sub2.txt"}},
        {"extension without regard to case", "\\Docs\\*.TXT", {"a.txt", "B.TXT", "sub2.txt"}},
        {"one character", "\\Docs\\?.txt", {"a.txt", "B.TXT"}},
        {"prefix", "\\Docs\\a*", {"a.txt", "ab.doc"}},
        {"star in the middle", "\\Docs\\r*e", {"readme"}},
        {"exact name", "\\Docs\\SUB", {"Sub"}},
        {"no match", "\\Docs\\*.xls", {}},
        {"missing folder", "\\Nope\\*.*", {}},
        {"root", "\\*.*", {"Docs", "Storage Card"}},
        {"the root itself is not an entry", "\\", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FindNames(row.pattern), row.expected) << row.intent;
}

TEST_F(FindTest, RecordsCarryAttributesSizesAndTimes)
{
    ce::CE_FIND_DATA data{};
    // A path without wildcards is a valid search and yields the one entry it names.
    const ce::HANDLE find = m_sim.CeFindFirstFile(Wide("\\Docs\\readme").c_str(), &data);
    ASSERT_NE(find, ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, ce::FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(data.nFileSizeLow, 6u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // A zero upper half would mean a time within the first minutes after 1601, so this shows that
    // a real time was filled in.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    EXPECT_FALSE(m_sim.CeFindNextFile(find, &data)) << "one entry only";
    EXPECT_TRUE(m_sim.CeFindClose(find));
    EXPECT_FALSE(m_sim.CeFindClose(find)) << "closed already";
}

TEST_F(FindTest, FindAllFilesHonoursFoldersOnlyAndNamesOnly)
{
    ce::DWORD count = 0;
    ce::CE_FIND_DATA* records = nullptr;
    // The flags do two different jobs: FAF_FOLDERS_ONLY filters the entries, the others choose
    // which fields are filled. Fields that were not requested stay 0.
    ASSERT_TRUE(m_sim.CeFindAllFiles(Wide("\\Docs\\*.*").c_str(),
                                     ce::FAF_FOLDERS_ONLY | ce::FAF_NAME, &count, &records));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(Narrow(records[0].cFileName), "Sub");
    EXPECT_EQ(Narrow(records[1].cFileName), "sub2.txt");
    EXPECT_EQ(records[0].dwFileAttributes, 0u) << "attributes were not asked for";
    EXPECT_EQ(m_sim.CeRapiFreeBuffer(records), 0);

    ASSERT_TRUE(m_sim.CeFindAllFiles(Wide("\\Docs\\*.txt").c_str(),
                                     ce::FAF_NAME | ce::FAF_ATTRIBUTES | ce::FAF_SIZE_LOW, &count,
                                     &records));
    ASSERT_EQ(count, 3u);
    // The records are a.txt, B.TXT and the folder sub2.txt, in that order.
    EXPECT_EQ(records[0].nFileSizeLow, 5u);
    EXPECT_EQ(records[2].dwFileAttributes, ce::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(m_sim.CeRapiFreeBuffer(records), 0);
    // The first call ended the simulator's ownership of the array, so the same pointer is no
    // longer recognised.
    EXPECT_NE(m_sim.CeRapiFreeBuffer(records), 0) << "freed twice";

    EXPECT_FALSE(m_sim.CeFindAllFiles(Wide("\\Nope\\*.*").c_str(), ce::FAF_NAME, &count, &records));
}

TEST_F(FindTest, AListingIsTakenAtFindFirst)
{
    ce::CE_FIND_DATA data{};
    const ce::HANDLE find = m_sim.CeFindFirstFile(Wide("\\Docs\\*.*").c_str(), &data);
    ASSERT_NE(find, ce::INVALID_HANDLE_VALUE);
    WriteHostFile(Host("Docs/zz-late.txt"), "late");
    // Starts at 1 because find-first has already delivered an entry. Five files and two folders
    // make 7; the file added after find-first would make it 8.
    int seen = 1;
    while (m_sim.CeFindNextFile(find, &data))
        ++seen;
    EXPECT_EQ(seen, 7);
    m_sim.CeFindClose(find);
}

// The TEMPORARY bit marks a storage card. It depends on the configured name and on the position
// directly under the root, so a folder of the same name deeper down and an unconfigured top-level
// folder do not get it.
TEST_F(SimulatorTest, StorageCardBitOnConfiguredTopLevelFoldersOnly)
{
    ::mkdir(Host("Storage Card/Storage Card").c_str(), 0755);
    ::mkdir(Host("Other").c_str(), 0755);
    struct Row
    {
        const char* path;
        ce::DWORD expected;
    };
    const Row rows[] = {
        {"\\Storage Card", ce::FILE_ATTRIBUTE_DIRECTORY | ce::FILE_ATTRIBUTE_TEMPORARY},
        {"\\STORAGE CARD", ce::FILE_ATTRIBUTE_DIRECTORY | ce::FILE_ATTRIBUTE_TEMPORARY},
        {"\\Storage Card\\Storage Card", ce::FILE_ATTRIBUTE_DIRECTORY},
        {"\\Other", ce::FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Attributes(row.path), row.expected) << row.path;

    // A search record has to carry the same bit as the direct attribute query.
    ce::CE_FIND_DATA data{};
    const ce::HANDLE find = m_sim.CeFindFirstFile(Wide("\\Storage*").c_str(), &data);
    ASSERT_NE(find, ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, ce::FILE_ATTRIBUTE_DIRECTORY | ce::FILE_ATTRIBUTE_TEMPORARY);
    m_sim.CeFindClose(find);
    EXPECT_FALSE(m_sim.CeRemoveDirectory(Wide("\\Storage Card").c_str()))
        << "a card cannot be removed";
}

} // namespace
} // namespace tervane::devsim::testing
