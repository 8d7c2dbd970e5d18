// Names on either side that the other side cannot hold: letter-case twins on the PC, a backslash
// inside a PC name or a host name behind the device, links that lead out of a job's folder. Each
// gives a clear error line or is left alone, and nothing outside the job's folders changes.
#include "hostile_rig.h"

#include "storage/ini_file.h"
#include "storage/log_lines.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace tervane::hostile {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFailedOne = "<A HREF=\"file:///error\">1 item(s) failed</A> NOW";
constexpr const char* kComplete = "Complete NOW";

class DeviceFileNamesTest : public HostileTest
{
protected:
    std::vector<std::string> ErrorLog(const std::string& job)
    {
        std::vector<std::string> lines;
        storage::ReadLogLines(Rig().JobFile(job, ".errorlog"), lines);
        return lines;
    }
};

TEST_F(DeviceFileNamesTest, PcNamesDifferingOnlyInCaseKeepTheirOwnContent)
{
    AddJob("Docs", [](storage::JobSettings& s) { s.Path = storage::kPathBoth; });
    faults::WriteBytes(PcFolder("Docs") + "/Readme.txt", "first");
    faults::WriteBytes(PcFolder("Docs") + "/README.TXT", "second");

    // Twice: the second run must not take one twin for the other's copy.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const faults::RunRecord record = Rig().Run();

        EXPECT_EQ(record.LastStatus(), kFailedOne);
        EXPECT_EQ(faults::ReadBytes(PcFolder("Docs") + "/Readme.txt"), "first");
        EXPECT_EQ(faults::ReadBytes(PcFolder("Docs") + "/README.TXT"), "second");
        const auto lines = ErrorLog("Docs");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("Invalid Filename."), std::string::npos) << lines[0];
    }
    // The device can keep only one of them, so neither goes there.
    EXPECT_TRUE(faults::ReadTree(DeviceFolder("Docs")).empty());
    ExpectOutsideUntouched();
}

TEST_F(DeviceFileNamesTest, PcNameHoldingABackslashIsReportedNotSplit)
{
    AddJob("Docs", [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    faults::WriteBytes(PcFolder("Docs") + "/a\\b.txt", "one name on the PC");
    faults::WriteBytes(PcFolder("Docs") + "/plain.txt", "plain");

    const faults::RunRecord record = Rig().Run();

    EXPECT_EQ(record.LastStatus(), kFailedOne);
    EXPECT_EQ(faults::ReadBytes(DeviceFolder("Docs") + "/plain.txt"), "plain");
    EXPECT_FALSE(faults::PathExists(DeviceFolder("Docs") + "/a"));
    ASSERT_EQ(ErrorLog("Docs").size(), 1u);
    EXPECT_NE(ErrorLog("Docs")[0].find("a\\b.txt"), std::string::npos) << ErrorLog("Docs")[0];
    ExpectOutsideUntouched();
}

TEST_F(DeviceFileNamesTest, HostNameTheDeviceCannotShowIsLeftAlone)
{
    AddJob("Docs", [](storage::JobSettings& s) { s.Path = storage::kPathCeToPc; });
    faults::WriteBytes(DeviceFolder("Docs") + "/a\\b.txt", "not a device name");
    faults::WriteBytes(DeviceFolder("Docs") + "/plain.txt", "plain");

    const faults::RunRecord record = Rig().Run();

    EXPECT_EQ(record.LastStatus(), kComplete);
    EXPECT_EQ(faults::ReadBytes(PcFolder("Docs") + "/plain.txt"), "plain");
    EXPECT_FALSE(faults::PathExists(PcFolder("Docs") + "/a"));
    EXPECT_FALSE(faults::PathExists(PcFolder("Docs") + "/a\\b.txt"));
    EXPECT_EQ(faults::ReadBytes(DeviceFolder("Docs") + "/a\\b.txt"), "not a device name");
    ExpectOutsideUntouched();
}

TEST_F(DeviceFileNamesTest, LinkToAFolderOutsideIsNotFollowedOnEitherSide)
{
    AddJob("Docs", [](storage::JobSettings& s) { s.Path = storage::kPathBoth; });
    fs::create_directory_symlink(Temp() + "/outside", PcFolder("Docs") + "/escape");
    fs::create_directory_symlink(Temp() + "/outside", DeviceFolder("Docs") + "/away");
    faults::WriteBytes(PcFolder("Docs") + "/plain.txt", "plain");

    // Twice, so that the second run has a record that could delete through a link.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const faults::RunRecord record = Rig().Run();
        EXPECT_EQ(record.Failed(), 0);
    }

    EXPECT_EQ(faults::ReadBytes(DeviceFolder("Docs") + "/plain.txt"), "plain");
    EXPECT_FALSE(faults::PathExists(DeviceFolder("Docs") + "/escape"));
    EXPECT_FALSE(faults::PathExists(PcFolder("Docs") + "/away"));
    ExpectOutsideUntouched();
}

// A PC link to a file and its device counterpart are left alone: the link is neither written
// through, replaced nor deleted, whatever the device does with its file.
TEST_F(DeviceFileNamesTest, PcLinkToAFileAndItsDeviceFileAreLeftAlone)
{
    AddJob("Docs", [](storage::JobSettings& s) {
        s.Path = storage::kPathBoth;
        s.PCRecycle = true;
    });
    fs::create_symlink(Temp() + "/outside/secret.txt", PcFolder("Docs") + "/note.txt");
    faults::WriteBytes(DeviceFolder("Docs") + "/note.txt", "from the device");
    // The device file is far newer than the link's target.
    const timespec later[2] = {{2000000000, 0}, {2000000000, 0}};
    ::utimensat(AT_FDCWD, (DeviceFolder("Docs") + "/note.txt").c_str(), later, 0);

    const faults::RunRecord first = Rig().Run();
    fs::remove(DeviceFolder("Docs") + "/note.txt");
    const faults::RunRecord second = Rig().Run();

    EXPECT_EQ(first.Failed(), 0);
    EXPECT_EQ(second.Failed(), 0);
    EXPECT_TRUE(first.Commands.empty());
    EXPECT_TRUE(second.Commands.empty());
    EXPECT_TRUE(fs::is_symlink(PcFolder("Docs") + "/note.txt"));
    ExpectOutsideUntouched();
}

} // namespace
} // namespace tervane::hostile
