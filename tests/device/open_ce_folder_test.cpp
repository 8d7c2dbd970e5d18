/*
 * Checks how a device folder becomes something the desktop can open: a shell target built from
 * registry values, the choice between opening that text directly and running an Explorer command,
 * and a host folder named by the device library. The target tests read an in-memory registry
 * seeded with one device, whose values lead from key to key; the failure rows break that chain at
 * one link each. The host folder tests run the binding against the fake library, which the test
 * opens first so that the path it received can be read back.
 */
#include "device/open_ce_folder.h"

#include "device_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <variant>

namespace tervane::device::testing {
namespace {

constexpr const char* kComputer = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\";
constexpr const char* kPnpId = "\\\\?\\usb#vid_0bb4&pid_0a02#5&1b2c#{6ac27878-a6fa-4155-ba85}";
// The three keys form a chain. Value 0 here holds USB\VID_0BB4\5&1b2c, which leads to
// kInstanceKey; the Driver value there ends in \0003 and leads to kDataKey, where WpdDevicePnPID
// holds kPnpId. A key changed here must be changed in the stored values too, or the lookup stops
// early.
constexpr const char* kEnumKey = "\\SYSTEM\\CurrentControlSet\\Services\\WUDFRd\\Enum";
constexpr const char* kInstanceKey = "\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_0BB4\\5&1b2c";
constexpr const char* kDataKey =
    "\\SYSTEM\\CurrentControlSet\\Control\\Class\\{eec5ad98-8080-425f}\\0003\\DeviceData";

// Matches key and value name exactly, letter case included, so the tests also pin down the
// spelling that the code under test asks for.
class FakeRegistry final : public LocalMachineRegistry
{
public:
    using Value = std::variant<int64_t, std::string>;

    bool ReadInteger(const std::string& key, const std::string& name, int64_t& value) const override
    {
        const auto it = values.find({key, name});
        // A value of the other type counts as missing and leaves the output untouched. The
        // CountAsText and InstancePathAsNumber rows depend on this.
        if (it == values.end() || !std::holds_alternative<int64_t>(it->second))
            return false;
        value = std::get<int64_t>(it->second);
        return true;
    }
    bool ReadString(const std::string& key, const std::string& name,
                    std::string& value) const override
    {
        const auto it = values.find({key, name});
        if (it == values.end() || !std::holds_alternative<std::string>(it->second))
            return false;
        value = std::get<std::string>(it->second);
        return true;
    }

    std::map<std::pair<std::string, std::string>, Value> values;
};

// One portable device, as the driver registers it.
FakeRegistry PortableDeviceRegistry()
{
    FakeRegistry registry;
    registry.values[{kEnumKey, "Count"}] = int64_t{1};
    registry.values[{kEnumKey, "0"}] = std::string("USB\\VID_0BB4\\5&1b2c");
    registry.values[{kInstanceKey, "Driver"}] = std::string("{eec5ad98-8080-425f}\\0003");
    registry.values[{kDataKey, "WpdDevicePnPID"}] = std::string(kPnpId);
    return registry;
}

// Compares the whole text, so the code under test has to pass the first path part with its leading
// backslash and nothing after it.
bool IsStorageCard(const std::string& topFolder)
{
    return topFolder == "\\Storage Card";
}

struct TargetRow
{
    const char* name;
    std::string path;
    int winVer;
    bool connected;
    std::string target;
};

void PrintTo(const TargetRow& row, std::ostream* os)
{
    *os << row.name;
}

class OpenCEFolderTargetTest : public ::testing::TestWithParam<TargetRow>
{
};

TEST_P(OpenCEFolderTargetTest, BuildsTheShellTarget)
{
    const FakeRegistry registry = PortableDeviceRegistry();
    std::string target;
    ASSERT_TRUE(OpenCEFolderTarget(GetParam().path, GetParam().winVer, registry,
                                   GetParam().connected, IsStorageCard, target));
    EXPECT_EQ(target, GetParam().target);
}

const std::string kDevice = std::string(kComputer) + kPnpId;

INSTANTIATE_TEST_SUITE_P(
    Rows, OpenCEFolderTargetTest,
    ::testing::Values(
        TargetRow{"MainMemoryFolderStartsAtTheDeviceRoot", "\\My Documents\\Data", 6, true,
                  kDevice + "\\f%7CF%7C%5C" + "\\f%7CF%7C%5CMy%20Documents%5C" +
                      "\\f%7CF%7C%5CMy%20Documents%5CData%5C"},
        TargetRow{"StorageCardFolderHasNoRootSegment", "\\Storage Card\\Photos", 6, true,
                  kDevice + "\\f%7CF%7C%5CStorage%20Card%5C" +
                      "\\f%7CF%7C%5CStorage%20Card%5CPhotos%5C"},
        TargetRow{"DisconnectedDeviceHasNoRootSegment", "\\My Documents", 6, false,
                  kDevice + "\\f%7CF%7C%5CMy%20Documents%5C"},
        TargetRow{"EmptyPartsAreDropped", "\\My Documents\\\\Data\\", 6, true,
                  kDevice + "\\f%7CF%7C%5C" + "\\f%7CF%7C%5CMy%20Documents%5C" +
                      "\\f%7CF%7C%5CMy%20Documents%5CData%5C"},
        TargetRow{"RootOpensTheDeviceItself", "\\", 6, true, kDevice},
        TargetRow{"StoredRootOpensTheDeviceItself", "\\\\", 6, true, kDevice},
        TargetRow{"OlderWindowsUseTheMobileDeviceFolder", "\\My Documents\\Data", 5, true,
                  std::string(kComputer) +
                      "::{49BF5420-FA7F-11cf-8011-00A0C90A8F78}\\\\My Documents\\Data"},
        TargetRow{"OlderWindowsStoredRoot", "\\\\", 2, true,
                  std::string(kComputer) + "::{49BF5420-FA7F-11cf-8011-00A0C90A8F78}\\\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// One edit to the complete registry: the entry is replaced when a replacement is given and erased
// otherwise.
struct MissingRow
{
    const char* name;
    std::pair<std::string, std::string> entry;
    std::optional<FakeRegistry::Value> replacement; // none: removed
};

void PrintTo(const MissingRow& row, std::ostream* os)
{
    *os << row.name;
}

class OpenCEFolderNoDeviceTest : public ::testing::TestWithParam<MissingRow>
{
};

TEST_P(OpenCEFolderNoDeviceTest, OpensNothing)
{
    FakeRegistry registry = PortableDeviceRegistry();
    if (GetParam().replacement)
        registry.values[GetParam().entry] = *GetParam().replacement;
    else
        registry.values.erase(GetParam().entry);

    // Starts filled, so the check below proves that a failed lookup clears the output rather than
    // leaving old text in it.
    std::string target = "stale";
    EXPECT_FALSE(OpenCEFolderTarget("\\My Documents", 6, registry, true, IsStorageCard, target));
    EXPECT_TRUE(target.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OpenCEFolderNoDeviceTest,
    ::testing::Values(
        MissingRow{"NoCount", {kEnumKey, "Count"}, std::nullopt},
        MissingRow{"CountZero", {kEnumKey, "Count"}, FakeRegistry::Value{int64_t{0}}},
        MissingRow{"CountAsText", {kEnumKey, "Count"}, FakeRegistry::Value{std::string("1")}},
        MissingRow{"NoInstancePath", {kEnumKey, "0"}, std::nullopt},
        MissingRow{"InstancePathAsNumber", {kEnumKey, "0"}, FakeRegistry::Value{int64_t{7}}},
        MissingRow{"NoDriver", {kInstanceKey, "Driver"}, std::nullopt},
        MissingRow{"NoPnpId", {kDataKey, "WpdDevicePnPID"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Version 3 is the first that gets the bare target; the next test holds version 2 to the command
// line, which fixes the boundary between them.
TEST(OpenCEFolderLaunchTest, ShellOpensFromWindows2000On)
{
    const ShellLaunch launch = OpenCEFolderLaunch(3, "::{x}\\y");
    EXPECT_FALSE(launch.UseExplorerCommand);
    EXPECT_EQ(launch.Text, "::{x}\\y");
}

TEST(OpenCEFolderLaunchTest, ExplorerCommandBefore)
{
    const ShellLaunch launch = OpenCEFolderLaunch(2, "::{x}\\y");
    EXPECT_TRUE(launch.UseExplorerCommand);
    EXPECT_EQ(launch.Text, "explorer.exe /n, ::{x}\\y");
}

class OpenCEFolderTest : public ::testing::Test
{
protected:
    RecordingNotifier notifier;
    RecordingSleeper sleeper;
};

TEST_F(OpenCEFolderTest, AsksTheLibraryForTheHostFolder)
{
    // Has to come before the binding starts, because opening the state also resets it.
    FakeLibraryState state(FAKE_RAPI_LIBRARY);
    ASSERT_TRUE(state.valid());
    TRapiFunc rapi(notifier, sleeper, FAKE_RAPI_LIBRARY, 0);
    ASSERT_TRUE(rapi.RapiInit());

    std::string host;
    ASSERT_TRUE(OpenCEFolder("\\\\", 7, rapi, host));
    // The stored root of two backslashes reaches the library as a single one.
    EXPECT_EQ(LastPath(state), u"\\");
    ASSERT_TRUE(OpenCEFolder("\\My Documents", 7, rapi, host));
    EXPECT_EQ(host, "/host/device/My Documents");
}

// The host folder entry point is optional, so the binding starts without it. The call then fails,
// clears the output, and the empty lastPath shows that no path was handed to the library.
TEST_F(OpenCEFolderTest, DoesNothingWhenTheLibraryCannotName)
{
    FakeLibraryState state(FAKE_RAPI_PLAIN_LIBRARY);
    ASSERT_TRUE(state.valid());
    TRapiFunc rapi(notifier, sleeper, FAKE_RAPI_PLAIN_LIBRARY, 0);
    ASSERT_TRUE(rapi.RapiInit());

    std::string host = "stale";
    EXPECT_FALSE(OpenCEFolder("\\My Documents", 7, rapi, host));
    EXPECT_TRUE(host.empty());
    EXPECT_TRUE(LastPath(state).empty());
}

} // namespace
} // namespace tervane::device::testing
