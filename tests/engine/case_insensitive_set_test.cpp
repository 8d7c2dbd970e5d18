#include "engine/case_insensitive_set.h"

#include <gtest/gtest.h>

#include <string>

namespace tervane::engine {
namespace {

TEST(CaseInsensitiveSetTest, FindsWithoutRegardToCaseAndKeepsTheFirstSpelling)
{
    CaseInsensitiveSet set;
    set.Insert("Docs\\Report.txt");
    set.Insert("DOCS\\REPORT.TXT");
    set.Insert("Ärger.txt");
    struct Row
    {
        const char* intent;
        const char* text;
        const char* found; // null: not in the set
    };
    const Row rows[] = {
        {"same spelling", "Docs\\Report.txt", "Docs\\Report.txt"},
        {"other case finds the first spelling", "docs\\report.TXT", "Docs\\Report.txt"},
        {"non-ASCII letters compare exactly", "Ärger.txt", "Ärger.txt"},
        {"non-ASCII case folds as the device folds it", "ärger.txt", "Ärger.txt"},
        {"a prefix", "Docs\\Report", nullptr},
        {"longer", "Docs\\Report.txt.bak", nullptr},
        {"empty", "", nullptr},
    };
    for (const Row& row : rows) {
        const auto found = set.Find(row.text);
        EXPECT_EQ(found.has_value(), row.found != nullptr) << row.intent;
        if (found && row.found) {
            EXPECT_EQ(std::string(*found), row.found) << row.intent;
        }
    }
    EXPECT_EQ(set.Size(), 2u);
}

TEST(CaseInsensitiveSetTest, EveryTextStaysFoundAsTheTableGrows)
{
    CaseInsensitiveSet set;
    for (int i = 0; i < 5000; ++i)
        set.Insert("Folder\\File" + std::to_string(i) + ".TXT");
    // The lookups start after the last insert, so an entry lost during growth would be noticed.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(set.Contains("folder\\file" + std::to_string(i) + ".txt")) << i;
    EXPECT_FALSE(set.Contains("folder\\file5000.txt"));
    set.Insert("");
    EXPECT_TRUE(set.Contains(""));
}

} // namespace
} // namespace tervane::engine
