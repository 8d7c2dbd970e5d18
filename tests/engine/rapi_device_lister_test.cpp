// The device pass's folder listing against the simulated device: a folder in one listing with the
// fields the planner reads, an empty one confirmed by the entry-by-entry search, and a folder
// that cannot be read, at once or part way, as a failure.
#include "engine/planner.h"

#include "engine_core_support.h"
#include "simulated_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tervane::engine {
namespace {

using test::At;
using test::WriteFile;

struct ListCase
{
    const char* Name;
    const char* Folder;   // below the device root
    const char* Variable; // a fault of the simulated device, or null
    const char* Calls;
    bool Listed;
    std::vector<std::string> Names;
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.Name;
}

class RapiDeviceListerTest : public testing::TestWithParam<ListCase>
{
protected:
    void SetUp() override
    {
        if (!test::SimulatedDevice::Available())
            GTEST_SKIP() << "the simulated device is not built";
        m_device = std::make_unique<test::SimulatedDevice>(m_temp);
        ASSERT_TRUE(m_device->Ready());
        WriteFile(m_device->Host("docs/a.txt"), "alpha");
        test::SetTime(m_device->Host("docs/a.txt"), At(9, 30, 0));
        std::filesystem::create_directories(m_device->Host("docs/sub"));
        std::filesystem::create_directories(m_device->Host("docs/empty"));
    }
    void TearDown() override { m_device.reset(); }

    test::TempFolder m_temp;
    std::unique_ptr<test::SimulatedDevice> m_device;
};

TEST_P(RapiDeviceListerTest, ListsOrFails)
{
    const ListCase& c = GetParam();
    if (c.Variable != nullptr)
        m_device->Inject(c.Variable, c.Calls);
    RapiDeviceLister lister(m_device->Api());
    std::vector<std::string> names;
    std::vector<DeviceEntry> entries;
    const bool listed =
        lister.List(std::string("\\") + c.Folder + "\\*.*", [&](const DeviceEntry& entry) {
            if (entry.Name != "." && entry.Name != "..") {
                names.push_back(entry.Name);
                entries.push_back(entry);
            }
            return true;
        });
    EXPECT_EQ(listed, c.Listed);
    if (!c.Listed)
        return;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.Names);
    for (const DeviceEntry& entry : entries) {
        const bool isDir = (entry.Attributes & ce::FILE_ATTRIBUTE_DIRECTORY) != 0;
        EXPECT_EQ(isDir, entry.Name != "a.txt") << entry.Name;
        if (entry.Name == "a.txt") {
            EXPECT_EQ(entry.Size, 5u);
            EXPECT_TRUE(test::SameTime(entry.LastWriteTime, At(9, 30, 0)));
            EXPECT_TRUE(entry.NameUsable);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RapiDeviceListerTest,
    testing::Values(ListCase{"WholeFolder", "docs", nullptr, "", true, {"a.txt", "empty", "sub"}},
                    ListCase{"EmptyFolder", "docs\\empty", nullptr, "", true, {}},
                    ListCase{"MissingFolder", "docs\\gone", nullptr, "", false, {}},
                    ListCase{"FailsAtOnce", "docs", "TERVANE_DEVSIM_FAIL_FIND", "1", false, {}},
                    ListCase{
                        "FailsPartWay", "docs", "TERVANE_DEVSIM_FAIL_FIND_NEXT", "2", false, {}},
                    // Nothing found is asked again entry by entry, which may fail.
                    ListCase{"EmptyFolderThatCannotBeRead",
                             "docs\\empty",
                             "TERVANE_DEVSIM_FAIL_FIND",
                             "1",
                             false,
                             {}}),
    [](const testing::TestParamInfo<ListCase>& info) { return info.param.Name; });

} // namespace
} // namespace tervane::engine
