// Device names are outside input: a name that climbs, holds a separator or a control character,
// or is far too long must still give one folder inside the data directory, and a run of the
// device's jobs must touch nothing else.
#include "hostile_rig.h"

#include "device/device_name.h"
#include "storage/datadir.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/job_folder.h"

#include <filesystem>

namespace tervane::hostile {
namespace {

namespace fs = std::filesystem;

struct HostileName
{
    const char* Intent;
    std::string Name;
};

const HostileName kNames[] = {
    {"ClimbsOut", "../x"},
    {"HoldsASlash", "a/b"},
    {"HoldsABackslash", "a\\b"},
    {"HoldsAControlCharacter", "a\x01z"},
    {"IsDotDot", ".."},
    {"IsTheWorkingFolder", "Temp"},
    {"IsEmpty", ""},
    {"Has300Characters", std::string(300, 'n')},
};

// The names a user can give tervane-run: not empty, not "..", and short enough for the device
// to give them at all.
const HostileName kRunnableNames[] = {
    {"ClimbsOut", "../x"},          {"HoldsASlash", "a/b"},
    {"HoldsABackslash", "a\\b"},    {"HoldsAControlCharacter", "a\x01z"},
    {"IsTheWorkingFolder", "Temp"}, {"Has250Characters", std::string(250, 'n')},
};

class DeviceNameTest : public HostileTest, public ::testing::WithParamInterface<HostileName>
{
};

class DeviceNameRunTest : public DeviceNameTest
{
};

TEST_P(DeviceNameTest, GivesOneFolderInsideTheDataDirectory)
{
    const storage::DataDir dataDir(Rig().DataDir() + "/");
    std::string folder;

    const storage::DataDirStatus status = dataDir.SelectDevice(GetParam().Name, folder);

    ASSERT_TRUE(status.Ok) << status.Path;
    const fs::path path(folder);
    EXPECT_EQ(path.parent_path(), fs::path(Rig().DataDir()));
    const std::string name = path.filename().string();
    EXPECT_NE(name, "..");
    EXPECT_NE(name, "Temp");
    EXPECT_LE(name.size(), storage::kMaxDeviceFolderBytes);
    for (const char c : name)
        EXPECT_TRUE(c != '/' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) << name;
    EXPECT_TRUE(fs::is_regular_file(path / storage::kDeviceMarkerName));
    ExpectOutsideUntouched();
}

TEST_P(DeviceNameRunTest, RunOfTheDevicesJobStaysInItsFolders)
{
    const std::string& deviceName = GetParam().Name;
    ASSERT_TRUE(Rig().SetIdentName(deviceName));
    ASSERT_TRUE(Rig().Plug());
    // The job as the main window would keep it for the device that gave this name.
    std::string deviceFolder;
    ASSERT_TRUE(storage::DataDir(Rig().DataDir() + "/").SelectDevice(deviceName, deviceFolder).Ok);
    MakeJobFolders("Docs");
    faults::WriteBytes(PcFolder("Docs") + "/report.txt", "report");
    storage::JobSettings settings;
    settings.PCFolder = PcFolder("Docs");
    settings.CeFolder = "\\Docs";
    settings.Path = storage::kPathPcToCe;
    settings.PCRecycle = false;
    storage::IniFile ini(storage::JobFilePath(deviceFolder, "Docs"));
    storage::SaveJobSettings(ini, settings);

    const ChildResult one = RunTervaneRun({"--quiet", deviceName + ":Docs"});
    const ChildResult automatic = RunTervaneRun({"--quiet", "--auto", deviceName});

    EXPECT_EQ(one.ExitCode, 0) << one.Output;
    EXPECT_EQ(automatic.ExitCode, 0) << automatic.Output;
    EXPECT_EQ(faults::ReadBytes(DeviceFolder("Docs") + "/report.txt"), "report");
    ExpectOutsideUntouched();
}

TEST_F(HostileTest, NameLongerThanTheDeviceCanGiveCountsAsNoName)
{
    ASSERT_TRUE(Rig().SetIdentName(std::string(300, 'n')));
    ASSERT_TRUE(Rig().Plug());
    faults::HookedSleeper sleeper;
    std::string name;

    EXPECT_FALSE(device::GetDeviceName(name, Rig().Api(), sleeper));

    EXPECT_EQ(name, "-");
    ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Names, DeviceNameTest, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<HostileName>& info) {
                             return std::string(info.param.Intent);
                         });
INSTANTIATE_TEST_SUITE_P(Names, DeviceNameRunTest, ::testing::ValuesIn(kRunnableNames),
                         [](const ::testing::TestParamInfo<HostileName>& info) {
                             return std::string(info.param.Intent);
                         });

} // namespace
} // namespace tervane::hostile
