/*
 * Checks the store that hands out folder listings, either read on request or read ahead by a
 * background reader. Get is called with true while another pass will still want the listing, and
 * with false by the last one, after which the store lets it go. Reading ahead must not change what
 * a caller sees.
 */
#include "engine/pc_listings.h"

#include "engine_core_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tervane::engine {
namespace {

class PcListingsTest : public ::testing::Test
{
protected:
    // Parent folders are created first because writing a file does not create them.
    PcListingsTest()
    {
        for (const char* file : {"a.txt", "One/b.txt", "One/Deep/c.txt", "two/d.txt"}) {
            std::filesystem::create_directories(std::filesystem::path(m_temp / file).parent_path());
            test::WriteFile(m_temp / file, "x");
        }
    }
    // The empty name stands for the root of the tree.
    std::string Folder(const std::string& rel) const
    {
        return rel.empty() ? m_temp.Path().string() : m_temp / rel;
    }
    static std::vector<std::string> Names(const PcFolderListing& listing)
    {
        std::vector<std::string> names;
        for (const PcEntry& entry : listing.Entries())
            names.push_back(entry.Name);
        return names;
    }

    test::TempFolder m_temp;
};

TEST_F(PcListingsTest, EachFolderReadsAsItIsWhetherAheadOrNot)
{
    for (const bool ahead : {false, true}) {
        PcListings listings;
        if (ahead)
            listings.ReadAhead(Folder(""));
        // The order the passes would ask in, deepest first to catch the reader mid-way.
        for (const char* rel : {"One/Deep", "", "two", "One", "missing"}) {
            const auto listing = listings.Get(Folder(rel), true);
            ASSERT_NE(listing, nullptr) << rel;
            // A listing read directly serves as the reference. This also covers "missing", where
            // Get must return an unreadable listing rather than null.
            const PcFolderListing direct(Folder(rel));
            EXPECT_EQ(listing->Readable(), direct.Readable()) << rel;
            EXPECT_EQ(Names(*listing), Names(direct)) << rel << (ahead ? " ahead" : "");
        }
    }
}

TEST_F(PcListingsTest, KeptListingsAreHandedOnceToTheLastPass)
{
    PcListings listings;
    listings.ReadAhead(Folder(""));
    const auto kept = listings.Get(Folder("One"), true);
    EXPECT_EQ(listings.Get(Folder("One"), false), kept) << "the device pass kept it";
    test::WriteFile(m_temp / "One/later.txt", "x");
    const auto again = listings.Get(Folder("One"), false);
    // The first listing is still alive through kept, so a different pointer proves a new read and
    // not a reused address.
    EXPECT_NE(again, kept) << "let go: read afresh";
    // The one extra entry is later.txt, written after the first listing was taken.
    EXPECT_EQ(again->Entries().size(), kept->Entries().size() + 1);
}

TEST_F(PcListingsTest, StoppingWhileReadingAheadEndsPromptly)
{
    // A wide tree gives the reader enough work that it may still be busy when the listings are
    // destroyed.
    for (int i = 0; i < 50; ++i)
        std::filesystem::create_directories(m_temp / ("wide/f" + std::to_string(i) + "/g"));
    PcListings listings;
    listings.ReadAhead(Folder(""));
    EXPECT_NE(listings.Get(Folder(""), true), nullptr);
    // Destroying the listings joins the reader; the test ends instead of hanging.
}

} // namespace
} // namespace tervane::engine
