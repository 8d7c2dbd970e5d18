/*
 * Checks how a device path becomes a host path: names are matched without regard to case, the
 * stored spelling wins, and nothing may lead out of the device's root. The tests set up files and
 * symbolic links on the host, then ask through attributes, opens, searches or DevicePathToHost.
 * The expected host path shows exactly which entry was chosen. One test changes the host between
 * two lookups, since names remembered from an earlier lookup must not give a stale answer.
 */
#include "simulator_fixture.h"

#include <unistd.h>

namespace tervane::devsim::testing {
namespace {

TEST_F(SimulatorTest, LookupsIgnoreCaseAndKeepTheCreatedSpelling)
{
    ASSERT_TRUE(m_sim.CeCreateDirectory(Wide("\\My Documents").c_str()));
    // The folder is found in another case, while the file is new and keeps the spelling given
    // here.
    ASSERT_TRUE(WriteDevice("\\MY DOCUMENTS\\Report.TXT", "v1"));
    EXPECT_TRUE(HostExists(Host("My Documents/Report.TXT"))) << "into the existing folder";

    // Replacing a file does not rename it: the new content goes into Report.TXT, and the search
    // below lists a single entry.
    ASSERT_TRUE(WriteDevice("\\my documents\\REPORT.txt", "v2"));
    EXPECT_EQ(ReadHostFile(Host("My Documents/Report.TXT")), "v2") << "same file, replaced";
    EXPECT_EQ(FindNames("\\My Documents\\*.*"), std::vector<std::string>{"Report.TXT"});
    EXPECT_EQ(FindNames("\\MY DOCUMENTS\\report.txt"), std::vector<std::string>{"Report.TXT"})
        << "an exact search reports the stored spelling";
    EXPECT_FALSE(m_sim.CeCreateDirectory(Wide("\\my documents").c_str())) << "exists already";
}

// Case folding has to work on characters and not on ASCII bytes: the umlaut and the Greek letter
// differ in case between the two spellings.
TEST_F(SimulatorTest, NonAsciiNamesFoldToo)
{
    ASSERT_TRUE(WriteDevice("\\Ärger Ωmega.txt", "x"));
    EXPECT_NE(Attributes("\\ärger ωMEGA.TXT"), ce::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(FindNames("\\*"), (std::vector<std::string>{"Storage Card", "Ärger Ωmega.txt"}));
}

TEST_F(SimulatorTest, PathsThatCouldEscapeOrAreNotNamesAreRefused)
{
    // Lies beside the root. Its content is compared at the end to prove that no create wrote
    // through a path or a link.
    WriteHostFile(m_temp.Path() + "/outside.txt", "secret");
    WriteHostFile(Host("inside/a.txt"), "a");
    ASSERT_EQ(::symlink((m_temp.Path() + "/outside.txt").c_str(), Host("link.txt").c_str()), 0);
    ASSERT_EQ(::symlink(m_temp.Path().c_str(), Host("linkdir").c_str()), 0);

    // Three groups: parent steps, links that lead out, and characters that are not allowed in
    // names. The third path would end up inside the root again and is refused all the same, so ..
    // is rejected as such and not judged by where it leads.
    const char* refused[] = {
        "\\..\\outside.txt", "\\inside\\..\\..\\outside.txt", "\\inside\\..\\inside\\a.txt",
        "\\link.txt",        "\\linkdir\\outside.txt",      "\\a:b.txt",
        "\\bad\x01name",     "\\what?.txt",                 "\\star*.txt",
        "\\pipe|.txt",
    };
    for (const char* path : refused) {
        EXPECT_EQ(Attributes(path), ce::INVALID_FILE_ATTRIBUTES) << path;
        EXPECT_EQ(Open(path, ce::GENERIC_READ, ce::OPEN_EXISTING), ce::INVALID_HANDLE_VALUE)
            << path;
        // Creating is the critical case: following link.txt would truncate the file outside, and
        // a:b.txt would be a valid name on the host.
        EXPECT_EQ(Open(path, ce::GENERIC_WRITE, ce::CREATE_ALWAYS), ce::INVALID_HANDLE_VALUE)
            << path;
    }
    EXPECT_EQ(ReadHostFile(m_temp.Path() + "/outside.txt"), "secret");
    EXPECT_FALSE(HostExists(Host("a:b.txt")));
    EXPECT_EQ(FindNames("\\*.*"), (std::vector<std::string>{"inside", "Storage Card"}))
        << "links out of the root are not listed";
}

TEST_F(SimulatorTest, LinksInsideTheRootAreFollowed)
{
    WriteHostFile(Host("real/a.txt"), "a");
    // The link's target is an absolute host path, so the decision depends on where it ends up, not
    // on how it is written.
    ASSERT_EQ(::symlink(Host("real").c_str(), Host("alias").c_str()), 0);
    // The link is reported as the folder it points to, with no sign of being a link.
    EXPECT_EQ(Attributes("\\alias"), ce::FILE_ATTRIBUTE_DIRECTORY);
    const ce::HANDLE file = Open("\\alias\\A.TXT", ce::GENERIC_READ, ce::OPEN_EXISTING);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadDevice(file), "a");
    m_sim.CeCloseHandle(file);
}

TEST_F(SimulatorTest, EverySpellingAndInsideLinkReachesTheStoredEntry)
{
    WriteHostFile(Host("Docs/Sub/File.txt"), "f");
    ASSERT_EQ(::symlink(Host("Docs").c_str(), Host("alias").c_str()), 0);
    struct Row
    {
        const char* intent;
        const char* devicePath;
        std::string hostPath;
    };
    // Matched parts take their stored spelling, but a link keeps its own name in the result: the
    // last row gives alias/Sub/File.txt and not Docs/Sub/File.txt.
    const Row rows[] = {
        {"exact spelling", "\\Docs\\Sub\\File.txt", Host("Docs/Sub/File.txt")},
        {"last name in another case", "\\Docs\\Sub\\file.TXT", Host("Docs/Sub/File.txt")},
        {"folders in another case", "\\docs\\SUB\\File.txt", Host("Docs/Sub/File.txt")},
        {"through a link inside the root", "\\alias\\sub\\FILE.txt", Host("alias/Sub/File.txt")},
    };
    char buffer[4096];
    for (const Row& row : rows) {
        EXPECT_EQ(Attributes(row.devicePath), ce::FILE_ATTRIBUTE_ARCHIVE) << row.intent;
        ASSERT_TRUE(m_sim.DevicePathToHost(Wide(row.devicePath).c_str(), buffer, sizeof buffer))
            << row.intent;
        EXPECT_EQ(std::string(buffer), row.hostPath) << row.intent;
    }

    ASSERT_TRUE(WriteDevice("\\DOCS\\sub\\New.txt", "n"));
    EXPECT_EQ(ReadHostFile(Host("Docs/Sub/New.txt")), "n")
        << "new names go into the stored folders";
    // Writing through the inner link reaches the real folder, which is why the file is read back
    // under Docs.
    ASSERT_TRUE(WriteDevice("\\alias\\Sub\\Linked.txt", "l"));
    EXPECT_EQ(ReadHostFile(Host("Docs/Sub/Linked.txt")), "l");

    WriteHostFile(m_temp.Path() + "/outside.txt", "secret");
    // The link sits in a subfolder and is asked for in another case, so the check on its target
    // must also apply to names found by folding.
    ASSERT_EQ(::symlink((m_temp.Path() + "/outside.txt").c_str(), Host("Docs/Out.txt").c_str()), 0);
    EXPECT_EQ(Attributes("\\docs\\out.txt"), ce::INVALID_FILE_ATTRIBUTES)
        << "a link out of the root, found in another case";
    EXPECT_EQ(Open("\\Docs\\OUT.TXT", ce::GENERIC_WRITE, ce::CREATE_ALWAYS),
              ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadHostFile(m_temp.Path() + "/outside.txt"), "secret");
}

TEST_F(SimulatorTest, HostChangesAfterALookUpAreSeenByTheNext)
{
    WriteHostFile(Host("Docs/a.txt"), "a");
    char buffer[4096];
    // Turns a failed lookup into the word "missing", which no absolute host path can equal, so
    // both outcomes fit one comparison.
    const auto hostOf = [&](const std::string& devicePath) {
        return m_sim.DevicePathToHost(Wide(devicePath).c_str(), buffer, sizeof buffer)
                   ? std::string(buffer)
                   : std::string("missing");
    };
    // Each step looks for a name that is not there in the spelling asked, so that the folder's
    // names are kept, then changes the folder behind the device's back.
    ASSERT_EQ(hostOf("\\Docs\\NEW.txt"), "missing");
    WriteHostFile(Host("Docs/New.TXT"), "n");
    EXPECT_EQ(hostOf("\\Docs\\new.txt"), Host("Docs/New.TXT")) << "created on the host";

    ASSERT_EQ(::unlink(Host("Docs/New.TXT").c_str()), 0);
    EXPECT_EQ(hostOf("\\Docs\\new.txt"), "missing") << "deleted on the host";

    // A rename has two effects, and both are checked: the old name must vanish and the new one
    // must be found.
    ASSERT_EQ(::rename(Host("Docs/a.txt").c_str(), Host("Docs/Moved.txt").c_str()), 0);
    EXPECT_EQ(hostOf("\\Docs\\A.TXT"), "missing") << "renamed away on the host";
    EXPECT_EQ(hostOf("\\Docs\\MOVED.TXT"), Host("Docs/Moved.txt")) << "renamed to on the host";

    // The folder keeps its path but is a different folder now, so names remembered for the path
    // Docs alone would be wrong.
    ASSERT_EQ(::rename(Host("Docs").c_str(), Host("Old").c_str()), 0);
    WriteHostFile(Host("Docs/Other.txt"), "o");
    EXPECT_EQ(hostOf("\\Docs\\moved.txt"), "missing") << "the folder was replaced";
    EXPECT_EQ(hostOf("\\Docs\\OTHER.TXT"), Host("Docs/Other.txt"));

    WriteHostFile(Host("Docs/twin.txt"), "1");
    WriteHostFile(Host("Docs/TWIN.txt"), "2");
    // The spelling asked for matches neither file exactly. Either is accepted, because the order
    // in which the host lists them is not fixed.
    const std::string twin = hostOf("\\Docs\\Twin.txt");
    EXPECT_TRUE(twin == Host("Docs/twin.txt") || twin == Host("Docs/TWIN.txt"))
        << "names equal but for case: one of them";

    WriteHostFile(m_temp.Path() + "/outside/secret.txt", "s");
    // The same path goes through three states: absent, a real folder, and a link that leads out. A
    // lookup follows each of the first two, so an earlier answer about Sub could be remembered
    // when the link replaces it.
    ASSERT_EQ(hostOf("\\Sub\\Deeper\\none.txt"), "missing");
    ASSERT_EQ(::mkdir(Host("Sub").c_str(), 0755), 0);
    ASSERT_EQ(hostOf("\\SUB\\none.txt"), "missing");
    ASSERT_EQ(::rmdir(Host("Sub").c_str()), 0);
    ASSERT_EQ(::symlink((m_temp.Path() + "/outside").c_str(), Host("Sub").c_str()), 0);
    EXPECT_EQ(hostOf("\\sub\\secret.txt"), "missing") << "a folder replaced by a link out";
    EXPECT_EQ(Attributes("\\Sub\\SECRET.TXT"), ce::INVALID_FILE_ATTRIBUTES);
}

TEST_F(SimulatorTest, SeparatorsAreForgiving)
{
    WriteHostFile(Host("a/b.txt"), "b");
    // The leading separator is optional, doubled ones count as one, a forward slash works like a
    // backslash, and a single dot is skipped.
    for (const char* path : {"\\a\\b.txt", "a\\b.txt", "\\\\a\\\\b.txt", "/a/b.txt", "\\.\\a\\b.txt"})
        EXPECT_EQ(Attributes(path), ce::FILE_ATTRIBUTE_ARCHIVE) << path;
    EXPECT_EQ(Attributes("\\"), ce::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(Attributes("\\\\"), ce::FILE_ATTRIBUTE_DIRECTORY) << "the root as job files store it";
}

TEST_F(SimulatorTest, OverlongPathsAreRefused)
{
    // Longer than the 255 bytes that common host file systems allow for one name.
    const std::string longName(300, 'x');
    EXPECT_EQ(Open("\\" + longName, ce::GENERIC_WRITE, ce::CREATE_ALWAYS), ce::INVALID_HANDLE_VALUE);
    // 0xD800 is the first half of a surrogate pair and needs a second half behind it. Followed by
    // a plain letter it is not valid UTF-16, so the path is refused and not repaired.
    const char16_t unpaired[] = {u'\\', 0xD800, u'a', 0};
    EXPECT_EQ(m_sim.CeGetFileAttributes(unpaired), ce::INVALID_FILE_ATTRIBUTES);
    // A null path is an ordinary failure and must not crash.
    EXPECT_EQ(m_sim.CeGetFileAttributes(nullptr), ce::INVALID_FILE_ATTRIBUTES);
}

TEST_F(SimulatorTest, DevicePathToHostNamesTheBackingFolder)
{
    WriteHostFile(Host("Docs/a.txt"), "a");
    char buffer[4096];
    ASSERT_TRUE(m_sim.DevicePathToHost(Wide("\\docs").c_str(), buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), Host("Docs"));
    EXPECT_FALSE(m_sim.DevicePathToHost(Wide("\\missing").c_str(), buffer, sizeof buffer));
    // The path ends in /root/Docs, which cannot fit into 4 bytes with its terminator. The call
    // fails instead of returning a shortened path.
    EXPECT_FALSE(m_sim.DevicePathToHost(Wide("\\docs").c_str(), buffer, 4)) << "too small";
}

} // namespace
} // namespace tervane::devsim::testing
