#include "common/transfer_meter.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace tervane::common {

namespace {

constexpr int64_t kMsPerSecond = 1000;
// Below this much moved data the speed says nothing yet.
constexpr int64_t kMeasureAfterMs = 500;

int Percent(uint64_t done, uint64_t total)
{
    return total == 0 ? 0 : static_cast<int>(std::min<uint64_t>(done, total) * 100 / total);
}

std::string TimeLeftText(int64_t seconds)
{
    if (seconds < 0)
        return {};
    if (seconds < 60)
        return std::to_string(seconds) + " s left";
    if (seconds < 3600)
        return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s left";
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) +
           " min left";
}

std::string ReadingText(int percent, uint64_t done, uint64_t total, uint64_t speed,
                        int64_t secondsLeft)
{
    std::string text = std::to_string(percent) + "% \u00b7 " + FormatByteCount(done) + " of " +
                       FormatByteCount(total);
    if (speed > 0)
        text += " \u00b7 " + FormatByteCount(speed) + "/s";
    if (const std::string left = TimeLeftText(secondsLeft); !left.empty())
        text += " \u00b7 " + left;
    return text;
}

} // namespace

void TransferMeter::Start(uint64_t runBytes, int64_t nowMs)
{
    *this = TransferMeter();
    m_runTotal = runBytes;
    (void)nowMs; // the speed counts from the first byte
}

void TransferMeter::BeginFile(uint64_t fileBytes, int64_t)
{
    m_fileTotal = fileBytes;
    m_fileDone = 0;
}

void TransferMeter::FileProgress(int percent, int64_t nowMs)
{
    const int clamped = std::clamp(percent, 0, 100);
    Advance(m_fileTotal * static_cast<uint64_t>(clamped) / 100, nowMs);
}

void TransferMeter::EndFile(int64_t nowMs)
{
    Advance(m_fileTotal, nowMs);
    m_runDoneBefore += m_fileTotal;
    m_fileTotal = 0;
    m_fileDone = 0;
}

void TransferMeter::Advance(uint64_t fileDone, int64_t nowMs)
{
    if (fileDone <= m_fileDone)
        return;
    m_movedBytes += fileDone - m_fileDone;
    if (m_firstByteMs < 0) {
        // What arrived by the first report took an unknown time: the speed counts after it.
        m_firstByteMs = nowMs;
        m_bytesAtFirst = m_movedBytes;
    }
    m_fileDone = fileDone;
}

TransferReading TransferMeter::Read(int64_t nowMs) const
{
    TransferReading reading;
    reading.RunTotal = m_runTotal;
    reading.RunDone = std::min(m_runDoneBefore + m_fileDone, m_runTotal);
    reading.RunPercent = Percent(reading.RunDone, reading.RunTotal);
    reading.FileTotal = m_fileTotal;
    reading.FileDone = m_fileDone;
    reading.FilePercent = Percent(m_fileDone, m_fileTotal);
    const int64_t elapsedMs = m_firstByteMs < 0 ? 0 : nowMs - m_firstByteMs;
    if (elapsedMs >= kMeasureAfterMs && m_movedBytes > m_bytesAtFirst) {
        reading.BytesPerSecond =
            (m_movedBytes - m_bytesAtFirst) * kMsPerSecond / static_cast<uint64_t>(elapsedMs);
        if (reading.BytesPerSecond > 0) {
            reading.RunSecondsLeft =
                static_cast<int64_t>((reading.RunTotal - reading.RunDone) / reading.BytesPerSecond);
            reading.FileSecondsLeft = static_cast<int64_t>((reading.FileTotal - reading.FileDone) /
                                                           reading.BytesPerSecond);
        }
    }
    return reading;
}

std::string FormatByteCount(uint64_t bytes)
{
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes);
    size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f %s", value, kUnits[unit]);
    return buffer;
}

std::string RunReadingText(const TransferReading& reading)
{
    return ReadingText(reading.RunPercent, reading.RunDone, reading.RunTotal,
                       reading.BytesPerSecond, reading.RunSecondsLeft);
}

std::string FileReadingText(const TransferReading& reading)
{
    return ReadingText(reading.FilePercent, reading.FileDone, reading.FileTotal,
                       reading.BytesPerSecond, reading.FileSecondsLeft);
}

} // namespace tervane::common
