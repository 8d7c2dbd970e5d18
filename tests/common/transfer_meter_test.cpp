// Progress by bytes: the run's and the file's share, the speed from the first byte on, and the
// time left.
#include "common/transfer_meter.h"

#include <gtest/gtest.h>

namespace tervane::common {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

TEST(TransferMeter, OneLargeFileMovesTheRunBarByItsBytes)
{
    TransferMeter meter;
    meter.Start(10 * kMiB, 0);
    meter.BeginFile(10 * kMiB, 0);
    meter.FileProgress(30, 3000);
    const TransferReading reading = meter.Read(3000);
    EXPECT_EQ(reading.RunPercent, 30);
    EXPECT_EQ(reading.RunDone, 3 * kMiB);
    EXPECT_EQ(reading.FilePercent, 30);
}

TEST(TransferMeter, SpeedCountsFromTheFirstByteAndGivesTheTimeLeft)
{
    TransferMeter meter;
    meter.Start(8 * kMiB, 0);
    meter.BeginFile(2 * kMiB, 5000); // planning took five seconds
    meter.FileProgress(50, 6000);    // the first byte
    meter.FileProgress(100, 7000);
    meter.EndFile(7000);
    meter.BeginFile(6 * kMiB, 7000);
    meter.FileProgress(50, 9000);
    const TransferReading reading = meter.Read(9000);
    EXPECT_EQ(reading.RunDone, 5 * kMiB);
    EXPECT_EQ(reading.BytesPerSecond, 4 * kMiB / 3); // 4 MiB in the three seconds since
    EXPECT_EQ(reading.RunSecondsLeft, 2);            // 3 MiB more
    EXPECT_EQ(reading.FileSecondsLeft, 2);
}

TEST(TransferMeter, NothingIsGuessedBeforeDataMoved)
{
    TransferMeter meter;
    meter.Start(kMiB, 0);
    const TransferReading reading = meter.Read(10000);
    EXPECT_EQ(reading.BytesPerSecond, 0u);
    EXPECT_EQ(reading.RunSecondsLeft, -1);
    EXPECT_EQ(RunReadingText(reading), "0% \u00b7 0 B of 1.0 MiB");
}

TEST(TransferMeter, AFailedFileCountsAsHandledAndProgressNeverGoesBack)
{
    TransferMeter meter;
    meter.Start(4 * kMiB, 0);
    meter.BeginFile(2 * kMiB, 0);
    meter.FileProgress(50, 1000);
    meter.FileProgress(20, 1100); // a retry reports less; the bar stays
    EXPECT_EQ(meter.Read(1100).RunDone, kMiB);
    meter.EndFile(1200);
    EXPECT_EQ(meter.Read(1200).RunPercent, 50);
}

TEST(TransferMeter, TextsGiveUnitsAndLongTimes)
{
    TransferReading reading;
    reading.RunPercent = 42;
    reading.RunDone = 1536;
    reading.RunTotal = 5 * kMiB;
    reading.BytesPerSecond = 2048;
    reading.RunSecondsLeft = 3725;
    EXPECT_EQ(RunReadingText(reading),
              "42% \u00b7 1.5 KiB of 5.0 MiB \u00b7 2.0 KiB/s \u00b7 1 h 2 min left");
}

} // namespace
} // namespace tervane::common
