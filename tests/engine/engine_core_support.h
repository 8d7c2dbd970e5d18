// Shared by the planner and transfer tests: a temporary folder, times, files, a sleeper that
// never sleeps.
#pragma once

#include "common/sleeper.h"
#include "device/ce_api.h"
#include "engine/file_times.h"
#include "engine/records.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>

namespace tervane::engine::test {

// Gives the tests a temporary folder that deletes itself, helpers that write, read and date files,
// and a sleeper that adds up waits so that timed code runs at full speed. Times are built by At(),
// put on a file by SetTime(), read back by GetTime() and compared as 64-bit numbers by SameTime().
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = std::filesystem::temp_directory_path() / "tervane-engine-XXXXXX";
        // mkdtemp() replaces the six X in place, so pattern holds the real name afterwards. On
        // failure m_path stays empty.
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // This overload reports a failure through the error code; an exception leaving a
        // destructor would end the program.
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// 1 January 2024 at h:m:s, as a FILETIME.
inline ce::FILETIME At(int hours, int minutes, int seconds)
{
    constexpr uint64_t kJan2024 = 133485408000000000ULL;
    // A FILETIME counts 100 ns units, 10,000,000 to the second: At(0, 1, 5) adds 65 * 10,000,000 =
    // 650,000,000. The unsigned 64-bit factor matters, since one hour is already 36,000,000,000
    // units, too many for 32 bits.
    const uint64_t offset =
        (static_cast<uint64_t>(hours) * 3600 + minutes * 60 + seconds) * 10000000ULL;
    return U64ToFileTime(kJan2024 + offset);
}

inline bool SameTime(const ce::FILETIME& a, const ce::FILETIME& b)
{
    return FileTimeToU64(a) == FileTimeToU64(b);
}

inline void WriteFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps line ends as given. The temporary stream closes at the end of the
    // statement, so a SetTime() that follows is not undone by a late write.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void SetTime(const std::string& path, const ce::FILETIME& time)
{
    SetPcFileTimes(path, time, time);
}

inline ce::FILETIME GetTime(const std::string& path)
{
    ce::FILETIME access{}, write{};
    GetPcFileTimes(path, access, write);
    return write;
}

// Counts the waits instead of waiting; can act on each one (e.g. request a stop).
class FakeSleeper final : public common::Sleeper
{
public:
    void SleepMs(uint32_t milliseconds) override
    {
        // The wait is added before the hook runs, so the hook sees a total that includes it.
        m_total += milliseconds;
        if (OnSleep)
            OnSleep(milliseconds);
    }
    uint64_t Total() const { return m_total; }
    std::function<void(uint32_t)> OnSleep;

private:
    uint64_t m_total = 0;
};

} // namespace tervane::engine::test
