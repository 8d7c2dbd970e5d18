/*
 * Checks the layout of the data directory and what DataDir does to it on a real temporary folder.
 * Device names are first mapped to single folder names, and the device operations then work inside
 * those folders: listing, selecting and deleting. A marker file, device.dir, shows that a folder
 * belongs to a device. Further tests cover the working folder, which is emptied unless a running
 * run holds the lock. Links, read-only files and blocked paths are set up on disk, so the results
 * are checked on disk as well as in the returned status.
 */
#include "storage/datadir.h"

#include "records_temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tervane::storage {
namespace {

using test::ReadBytes;
using test::RecordsTempFolder;
using test::WriteBytes;

// A device name and the folder name it must map to; intent also becomes the test's name once its
// blanks are replaced.
struct FolderNameCase
{
    const char* intent;
    std::string deviceName;
    std::string folderName;
};

void PrintTo(const FolderNameCase& row, std::ostream* os)
{
    *os << row.intent;
}

class DeviceFolderNameTest : public testing::TestWithParam<FolderNameCase>
{
};

TEST_P(DeviceFolderNameTest, MapsToOneSafeComponent)
{
    const FolderNameCase& row = GetParam();
    const std::string mapped = DeviceFolderName(row.deviceName);
    EXPECT_EQ(mapped, row.folderName);
    // The device menu shows folder names and selects by them, so the mapping must be stable.
    EXPECT_EQ(DeviceFolderName(mapped), mapped);
}

// Names that would collide with the directory's own entries get an underscore at the end, whatever
// their letter case: TEMP becomes TEMP_. Separators and control characters are replaced one for
// one. The literal before "b" is split because a hex escape would otherwise take the b as another
// digit, and the NUL row passes its length because the text would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Names, DeviceFolderNameTest,
    testing::Values(
        FolderNameCase{"plain name kept", "Pocket PC", "Pocket PC"},
        FolderNameCase{"ampersand kept", "R&D Unit", "R&D Unit"},
        FolderNameCase{"slash replaced", "a/b", "a_b"},
        FolderNameCase{"backslash replaced", "a\\b", "a_b"},
        FolderNameCase{"parent escape defused", "../etc", ".._etc"},
        FolderNameCase{"dot refused", ".", "._"},
        FolderNameCase{"dot dot refused", "..", ".._"},
        FolderNameCase{"control characters replaced", "a\x01\x1F\x7F" "b", "a___b"},
        FolderNameCase{"NUL replaced", std::string("a\0b", 3), "a_b"},
        FolderNameCase{"empty name gets a folder of its own", "", "_"},
        FolderNameCase{"working folder not shared", "Temp", "Temp_"},
        FolderNameCase{"working folder not shared in capitals", "TEMP", "TEMP_"},
        FolderNameCase{"settings file not shadowed", "tervane.ini", "tervane.ini_"},
        FolderNameCase{"session log not shadowed", "tervane.log", "tervane.log_"},
        FolderNameCase{"japanese kept", "ポケット", "ポケット"}),
    [](const testing::TestParamInfo<FolderNameCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and the
        // names must differ within the suite, so two intents may not differ in punctuation alone.
        std::string name = info.param.intent;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(DeviceFolderName, LongNameIsCutOutsideAUtf8Sequence)
{
    const std::string ascii(300, 'x');
    EXPECT_EQ(DeviceFolderName(ascii), std::string(kMaxDeviceFolderBytes, 'x'));

    // The single a puts the start of each two-byte sequence at an odd offset. A cut at the even
    // limit would keep the first byte of a sequence without its second, so the result has to be
    // one byte shorter than the limit.
    std::string wide = "a";
    for (int i = 0; i < 100; ++i)
        wide += "\xC3\xA9"; // é: a cut at the limit would split one
    const std::string mapped = DeviceFolderName(wide);
    EXPECT_EQ(mapped.size(), kMaxDeviceFolderBytes - 1);
    EXPECT_EQ(mapped, wide.substr(0, kMaxDeviceFolderBytes - 1));
    EXPECT_EQ(DeviceFolderName(mapped), mapped);
}

TEST(StripFirstAmpersand, RemovesOnlyTheFirst)
{
    EXPECT_EQ(StripFirstAmpersand("&Pocket PC"), "Pocket PC");
    // The second ampersand stays: R&&D becomes R&D, not RD.
    EXPECT_EQ(StripFirstAmpersand("R&&D"), "R&D");
    EXPECT_EQ(StripFirstAmpersand("Plain"), "Plain");
}

class DataDirTest : public testing::Test
{
protected:
    RecordsTempFolder m_temp;
    // Declared after m_temp because its initializer uses that folder's path; members are
    // initialized in the order of declaration.
    DataDir m_dir{m_temp.Path().string()};
};

TEST_F(DataDirTest, LayoutLivesInTheRoot)
{
    const std::string root = m_temp.Path().string() + "/";
    EXPECT_EQ(m_dir.Root(), root);
    EXPECT_EQ(m_dir.SettingsPath(), root + "tervane.ini");
    EXPECT_EQ(m_dir.SessionLogPath(), root + "tervane.log");
    EXPECT_EQ(m_dir.WorkFolderPath(), root + "Temp");
    EXPECT_EQ(m_dir.DeviceFolder("../x"), root + ".._x");
    EXPECT_EQ(m_dir.DeviceMarkerPath("PDA"), root + "PDA/device.dir");
}

// JobsOnly has a job file but no marker, so listing it also creates an empty marker. Neither has
// no job file and gets none. The job file lying loose in the root and the working folder Temp do
// not show up as devices. The comparison depends on order, so the names must come back sorted,
// however the file system returns them.
TEST_F(DataDirTest, ListingMarksFoldersWithJobFilesAndSkipsTheRest)
{
    WriteBytes(m_temp / "Marked/device.dir", "");
    WriteBytes(m_temp / "JobsOnly/Daily.jobdat", "[JobData]\r\n");
    WriteBytes(m_temp / "Neither/notes.txt", "x");
    WriteBytes(m_temp / "loose.jobdat", "");
    fs::create_directories(m_temp / "Temp");

    std::vector<std::string> names;
    const DataDirStatus status = m_dir.ListDeviceFolders(names);

    EXPECT_TRUE(status.Ok);
    EXPECT_EQ(names, (std::vector<std::string>{"JobsOnly", "Marked"}));
    EXPECT_TRUE(fs::is_regular_file(m_temp / "JobsOnly/device.dir"));
    EXPECT_EQ(fs::file_size(m_temp / "JobsOnly/device.dir"), 0u);
    EXPECT_FALSE(fs::exists(m_temp / "Neither/device.dir"));
}

TEST_F(DataDirTest, MarkerThatCannotBeCreatedIsTheFatalMessage)
{
    WriteBytes(m_temp / "Broken/Daily.jobdat", "");
    // The folder has an entry inside, so it cannot simply be removed as an empty folder to make
    // room for the marker.
    fs::create_directories(m_temp / "Broken/device.dir/inside"); // a folder where the file goes

    std::vector<std::string> names;
    const DataDirStatus status = m_dir.ListDeviceFolders(names);

    EXPECT_FALSE(status.Ok);
    EXPECT_EQ(status.Message, 1001);
    EXPECT_EQ(status.Path, m_temp / "Broken/device.dir");
}

TEST_F(DataDirTest, SelectingADeviceWhoseFolderWasDeletedRecreatesFolderAndMarker)
{
    std::string folder;
    ASSERT_TRUE(m_dir.SelectDevice("PDA", folder).Ok);
    // Removes the folder behind the object's back, as a user might between two selections.
    fs::remove_all(folder);

    const DataDirStatus status = m_dir.SelectDevice("PDA", folder);

    EXPECT_TRUE(status.Ok);
    EXPECT_EQ(folder, m_temp / "PDA");
    EXPECT_TRUE(fs::is_regular_file(folder + "/device.dir"));
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "device.dir"); // no jobs
}

TEST_F(DataDirTest, SelectingCreatesAMissingDataDirectoryAndAFreshMarker)
{
    const DataDir nested(m_temp / "a/b");
    std::string folder;
    ASSERT_TRUE(nested.SelectDevice("PDA", folder).Ok);
    // Leaves content in the marker, so that the second selection has to replace or truncate it and
    // not just find it present.
    WriteBytes(folder + "/device.dir", "left over");

    ASSERT_TRUE(nested.SelectDevice("PDA", folder).Ok);

    EXPECT_EQ(folder, m_temp / "a/b/PDA");
    EXPECT_EQ(ReadBytes(folder + "/device.dir"), "");
}

// Opening the marker path for writing would follow the link and empty outside.txt. The link itself
// has to go and a regular marker take its place.
TEST_F(DataDirTest, MarkerReplacesALinkWithoutTouchingItsTarget)
{
    WriteBytes(m_temp / "outside.txt", "precious");
    fs::create_directories(m_temp / "PDA");
    fs::create_symlink(m_temp / "outside.txt", m_temp / "PDA/device.dir");

    std::string folder;
    ASSERT_TRUE(m_dir.SelectDevice("PDA", folder).Ok);

    EXPECT_FALSE(fs::is_symlink(m_temp / "PDA/device.dir"));
    EXPECT_EQ(ReadBytes(m_temp / "outside.txt"), "precious");
}

TEST_F(DataDirTest, DeviceNamesFromOutsideStayInsideTheDataDirectory)
{
    // The data directory lies one level below the temporary folder, so a name that climbed out of
    // it would leave its traces there, where the last two checks look.
    const fs::path root = m_temp.Path() / "data";
    const DataDir dir(root.string());
    for (const std::string name : {"../escape", "a/b", "..", "/abs"}) {
        std::string folder;
        ASSERT_TRUE(dir.SelectDevice(name, folder).Ok) << name;
        // With the data directory as direct parent, the whole device name was reduced to one path
        // component. This matters for /abs as well: joining a path with an absolute one drops the
        // left side.
        EXPECT_EQ(fs::path(folder).parent_path(), root) << name;
    }
    EXPECT_FALSE(fs::exists(m_temp / "escape"));
    EXPECT_FALSE(fs::exists(m_temp / "device.dir"));
}

TEST_F(DataDirTest, FolderThatCannotBeCreatedIsTheFatalMessage)
{
    // A regular file stands where the data directory should be, so no folder can be made beneath
    // it.
    WriteBytes(m_temp / "file", "");
    const DataDir blocked(m_temp / "file");
    std::string folder;

    const DataDirStatus status = blocked.SelectDevice("PDA", folder);

    EXPECT_FALSE(status.Ok);
    EXPECT_EQ(status.Message, 1001);
    EXPECT_EQ(status.Path, m_temp / "file/PDA");
}

// On POSIX systems removing a file needs write permission on its folder, not on the file, so a
// read-only file survives only if the deletion checks its mode. Kept remains because it still
// holds that file, while Sub disappears with its content.
TEST_F(DataDirTest, DeletingRecordsKeepsReadOnlyFilesAndNeverFollowsLinks)
{
    WriteBytes(m_temp / "PDA/device.dir", "");
    WriteBytes(m_temp / "PDA/Daily.jobdat", "x");
    WriteBytes(m_temp / "PDA/Sub/Other.errorlog", "x");
    WriteBytes(m_temp / "PDA/Kept/Locked.jobdat", "x");
    fs::permissions(m_temp / "PDA/Kept/Locked.jobdat", fs::perms::owner_read);
    WriteBytes(m_temp / "outside/precious.txt", "x");
    fs::create_directory_symlink(m_temp / "outside", m_temp / "PDA/link");

    m_dir.DeleteDeviceRecords("PDA");

    EXPECT_TRUE(fs::exists(m_temp / "PDA/Kept/Locked.jobdat"));
    EXPECT_FALSE(fs::exists(m_temp / "PDA/Daily.jobdat"));
    EXPECT_FALSE(fs::exists(m_temp / "PDA/device.dir"));
    EXPECT_FALSE(fs::exists(m_temp / "PDA/Sub"));
    // Asks about the link itself. A plain exists follows it and would also answer false for a link
    // left behind whose target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_temp / "PDA/link")));
    EXPECT_TRUE(fs::exists(m_temp / "outside/precious.txt"));
}

TEST_F(DataDirTest, DeletingRecordsRemovesTheWholeFolder)
{
    WriteBytes(m_temp / "PDA/device.dir", "");
    WriteBytes(m_temp / "PDA/A/B/c.lastrecord", "x");

    m_dir.DeleteDeviceRecords("PDA");

    EXPECT_FALSE(fs::exists(m_temp / "PDA"));
}

// The empty name maps to the folder _, so deletion has to stop before the mapping or it would
// remove that folder.
TEST_F(DataDirTest, DeletingWithoutADeviceDoesNothing)
{
    WriteBytes(m_temp / "-/device.dir", "");
    WriteBytes(m_temp / "_/device.dir", "");

    m_dir.DeleteDeviceRecords("-");
    m_dir.DeleteDeviceRecords("");

    EXPECT_TRUE(fs::exists(m_temp / "-/device.dir"));
    EXPECT_TRUE(fs::exists(m_temp / "_/device.dir"));
}

TEST_F(DataDirTest, PreparingEmptiesTheWorkingFolderButKeepsIt)
{
    WriteBytes(m_temp / "Temp/left.tmp", "x");
    WriteBytes(m_temp / "Temp/sub/deeper.tmp", "x");

    m_dir.PrepareWorkFolder();

    EXPECT_TRUE(fs::is_directory(m_temp / "Temp"));
    EXPECT_TRUE(fs::is_empty(m_temp / "Temp"));
}

TEST_F(DataDirTest, PreparingLeavesTheWorkingFolderOfARunningRunAlone)
{
    WriteBytes(m_temp / "Temp/staged.tmp", "x");
    // Plays the part of another run. A flock lock belongs to the open file description, so it also
    // shuts out a second open of the same file within this process.
    const int held = ::open(m_dir.RunLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    // LOCK_NB makes the test fail at once, not hang, if the lock is already taken.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    m_dir.PrepareWorkFolder();
    EXPECT_TRUE(fs::exists(m_temp / "Temp/staged.tmp"));

    ::close(held); // the run ended
    m_dir.PrepareWorkFolder();
    EXPECT_FALSE(fs::exists(m_temp / "Temp/staged.tmp"));
}

TEST_F(DataDirTest, PreparingCreatesAMissingWorkingFolder)
{
    m_dir.PrepareWorkFolder();

    EXPECT_TRUE(fs::is_directory(m_temp / "Temp"));
}

TEST_F(DataDirTest, PreparingNeverEmptiesAFolderALinkPointsTo)
{
    // Emptying Temp through the link would delete keep.txt. The link is replaced by a real folder
    // instead, which the last check sees because symlink_status does not follow links.
    WriteBytes(m_temp / "elsewhere/keep.txt", "x");
    fs::create_directory_symlink(m_temp / "elsewhere", m_temp / "Temp");

    m_dir.PrepareWorkFolder();

    EXPECT_TRUE(fs::exists(m_temp / "elsewhere/keep.txt"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(m_temp / "Temp")));
}

// An empty text is the sign of failure here, so callers have to test for it before they append a
// file name.
TEST_F(DataDirTest, WorkFolderIsCreatedOnDemandOrEmptyWhenImpossible)
{
    EXPECT_EQ(m_dir.WorkFolder(), m_temp / "Temp");
    EXPECT_TRUE(fs::is_directory(m_temp / "Temp"));

    WriteBytes(m_temp / "blocked", "");
    const DataDir blocked(m_temp / "blocked");
    EXPECT_EQ(blocked.WorkFolder(), "");
}

} // namespace
} // namespace tervane::storage
