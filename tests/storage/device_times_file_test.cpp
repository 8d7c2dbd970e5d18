/*
 * Checks the device times file kept beside a job file: how its path is formed, what it stores and
 * when it disappears. The second test first writes a list with one entry worth keeping, then one
 * with none, and reads the same job path after each, so its steps depend on their order.
 */
#include "storage/device_times_file.h"

#include "records_temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tervane::storage {
namespace {

using test::RecordsTempFolder;

TLogData Entry(const std::string& name, uint32_t ceTime)
{
    TLogData entry;
    entry.Name = name;
    entry.Time = {100, 1};
    entry.CeSize = 7;
    entry.CeTime = {ceTime, 0};
    return entry;
}

TEST(DeviceTimesFile, SitsBesideTheJobFile)
{
    EXPECT_EQ(DeviceTimesPath("/d/PDA/Daily.jobdat"), "/d/PDA/Daily.devtimes");
    // The dot in the folder P.DA is not an extension of the file, so the suffix is appended to
    // Daily.
    EXPECT_EQ(DeviceTimesPath("/d/P.DA/Daily"), "/d/P.DA/Daily.devtimes");
}

TEST(DeviceTimesFile, KeepsOnlyEntriesWithADeviceTimeAndGoesWhenThereAreNone)
{
    RecordsTempFolder temp;
    const std::string job = temp / "Daily.jobdat";
    const TRecordPair pair{"/home/u/Docs", "\\Docs"};

    ASSERT_TRUE(WriteDeviceTimes(job, {Entry("a.txt", 42), Entry("b.txt", 0)}, pair));

    std::vector<TLogData> back;
    TRecordPair readPair;
    ASSERT_TRUE(ReadDeviceTimes(job, back, readPair));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Name, "a.txt");
    EXPECT_EQ(back[0].CeTime.dwLowDateTime, 42u);
    EXPECT_EQ(back[0].CeSize, 7u);
    EXPECT_EQ(back[0].Time.dwLowDateTime, 100u);
    EXPECT_EQ(readPair.PCFolder, pair.PCFolder);

    // A write with nothing to keep still succeeds, but it removes the file stored above, so the
    // next read fails and adds no entry.
    ASSERT_TRUE(WriteDeviceTimes(job, {Entry("b.txt", 0)}, pair));
    EXPECT_FALSE(std::filesystem::exists(DeviceTimesPath(job)));
    back.clear();
    EXPECT_FALSE(ReadDeviceTimes(job, back, readPair));
    EXPECT_TRUE(back.empty());
}

} // namespace
} // namespace tervane::storage
