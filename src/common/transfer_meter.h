// Progress by bytes for a run's front ends: the run's bytes and the current file's, the speed
// and the time left, from the sizes the plan gave and the file progress the copies report. Times
// come from the caller's clock, so that tests need no waiting.
#pragma once

#include <cstdint>
#include <string>

namespace tervane::common {

struct TransferReading
{
    uint64_t RunDone = 0;
    uint64_t RunTotal = 0;
    int RunPercent = 0;
    uint64_t FileDone = 0;
    uint64_t FileTotal = 0;
    int FilePercent = 0;
    uint64_t BytesPerSecond = 0; // 0 while not known
    int64_t RunSecondsLeft = -1; // -1 while not known
    int64_t FileSecondsLeft = -1;
};

class TransferMeter final
{
public:
    void Start(uint64_t runBytes, int64_t nowMs);
    // A command begins that moves fileBytes (0 for one that moves none).
    void BeginFile(uint64_t fileBytes, int64_t nowMs);
    // The copy's own percentage of the current file.
    void FileProgress(int percent, int64_t nowMs);
    // The command is over, done or failed: its bytes count as handled.
    void EndFile(int64_t nowMs);

    bool Started() const { return m_runTotal > 0; }
    TransferReading Read(int64_t nowMs) const;

private:
    void Advance(uint64_t fileDone, int64_t nowMs);

    uint64_t m_runTotal = 0;
    uint64_t m_runDoneBefore = 0; // files finished
    uint64_t m_fileTotal = 0;
    uint64_t m_fileDone = 0;
    // The speed is measured from the first byte, so that planning time does not slow it.
    int64_t m_firstByteMs = -1;
    uint64_t m_movedBytes = 0;
    uint64_t m_bytesAtFirst = 0;
};

// "1.5 MiB", "512 B".
std::string FormatByteCount(uint64_t bytes);
// "42% · 12.3 MiB of 29.0 MiB · 2.1 MiB/s · 8 s left" for the run, or for the file.
std::string RunReadingText(const TransferReading& reading);
std::string FileReadingText(const TransferReading& reading);

} // namespace tervane::common
