// Measures the device path without its pause, against the simulated device: a find-first/next
// walk over a large folder, and a large file written and read through the device calls in the
// chunk size the transfers use, compared with cp of the same file.
//
//   tervane-device-bench [--files N] [--size-mib N]
#include "common/sleeper.h"
#include "device/ce_api.h"
#include "device/device_fs.h"
#include "device/rapi_func.h"
#include "device/stderr_rapi_notifier.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tervane::device::TRapiFunc;
namespace ce = tervane::ce;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunkBytes = 512 * 1024;
// Best of several rounds: the page cache and other work on the machine make single runs noisy.
constexpr int kRounds = 3;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts the program through the PATH, waits for it and returns its exit code. Its stdout goes to
// /dev/null to keep it out of the report, while its stderr still shows. The result is -1 if the
// program could not be started or did not exit normally, as when a signal ended it.
int Run(std::vector<std::string> args)
{
    // The pointers refer to the strings in args, which is this function's own copy and outlives
    // the spawn. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Owns a temporary folder and deletes it with everything inside. An empty path means that the
// folder could not be made. Copying is ruled out because the first copy destroyed would delete the
// folder under the other.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // mkdtemp replaces the X's in place, so it needs a writable string. The path is kept only
        // after success, which leaves the destructor nothing to delete otherwise.
        std::string pattern = fs::temp_directory_path() / "tervane-device-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The walk over one folder: best of three, in microseconds per entry.
bool BenchFind(TRapiFunc& rapi, const fs::path& root, int files)
{
    const fs::path folder = root / "Many";
    fs::create_directories(folder);
    // Each stream is a temporary that opens and closes at once, leaving an empty file.
    for (int i = 0; i < files; ++i)
        std::ofstream(folder / ("file" + std::to_string(i) + ".txt"));

    // The start values are far above real timings, so the first round replaces them. Each figure
    // keeps its own minimum, so the three printed may come from different rounds.
    double best = 1e9;
    double bestFirst = 1e9;
    double bestNext = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        ce::CE_FIND_DATA data{};
        int found = 0;
        const ce::HANDLE find = rapi.CeFindFirstFile(u"\\Many\\*.*", &data);
        const double firstSeconds = SecondsSince(start);
        if (find == ce::INVALID_HANDLE_VALUE) {
            std::cerr << "the walk could not start\n";
            return false;
        }
        // Find-first has already delivered an entry in data, so it is counted before the next one
        // is asked for.
        do {
            ++found;
        } while (rapi.CeFindNextFile(find, &data) != 0);
        rapi.CeFindClose(find);
        const double seconds = SecondsSince(start);
        // More entries than files are accepted; the averages below divide by the number really
        // found.
        if (found < files) {
            std::cerr << "the walk found " << found << " of " << files << " entries\n";
            return false;
        }
        // With 10000 entries in 0.04 s this gives 0.04 * 1e6 / 10000 = 4 us per entry, which meets
        // the target. If find-first took 0.01 s of that, find-next comes to 3 us, with the closing
        // of the search included.
        best = std::min(best, seconds * 1e6 / found);
        bestFirst = std::min(bestFirst, firstSeconds * 1e3);
        bestNext = std::min(bestNext, (seconds - firstSeconds) * 1e6 / found);
    }
    std::printf("find walk: %d entries, %.2f us per entry (target under 5 us): %s\n"
                "  of which find-first %.1f ms, find-next %.2f us per entry\n",
                files, best, best < 5.0 ? "met" : "MISSED", bestFirst, bestNext);
    return true;
}

bool FillFile(const fs::path& path, uint64_t bytes)
{
    std::vector<char> chunk(kChunkBytes);
    // The bytes vary but are the same on every run, so rounds and runs move the same data.
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::ofstream out(path, std::ios::binary);
    // The last write is cut to what is left, although the counter still advances by a whole chunk.
    // For 700 KiB the writes are 512 and 188 KiB, and the counter ends at 1024 KiB.
    for (uint64_t written = 0; written < bytes; written += chunk.size())
        out.write(chunk.data(),
                  static_cast<std::streamsize>(std::min<uint64_t>(chunk.size(), bytes - written)));
    return static_cast<bool>(out);
}

// PC file -> device file through CeWriteFile.
bool WriteToDevice(TRapiFunc& rapi, const fs::path& source, const std::string& devicePath)
{
    const int in = ::open(source.c_str(), O_RDONLY);
    if (in < 0)
        return false;
    const ce::HANDLE out = tervane::device::DeviceCreateForWrite(rapi, devicePath);
    bool ok = out != ce::INVALID_HANDLE_VALUE;
    std::vector<char> chunk(kChunkBytes);
    while (ok) {
        const ssize_t got = ::read(in, chunk.data(), chunk.size());
        // Zero is the end of the file and a success; a negative count is a read error.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ce::DWORD written = 0;
        // A write that takes fewer bytes than offered counts as a failure; the rest is not
        // retried.
        ok = rapi.CeWriteFile(out, chunk.data(), static_cast<ce::DWORD>(got), &written, nullptr) !=
                 0 &&
             written == static_cast<ce::DWORD>(got);
    }
    // The close stands first in the condition so that it runs even after a failed copy, and its
    // own failure also fails the transfer.
    if (out != ce::INVALID_HANDLE_VALUE)
        ok = rapi.CeCloseHandle(out) != 0 && ok;
    ::close(in);
    return ok;
}

// Device file -> PC file through CeReadFile.
bool ReadFromDevice(TRapiFunc& rapi, const std::string& devicePath, const fs::path& target)
{
    const ce::HANDLE in = tervane::device::DeviceOpenForRead(rapi, devicePath);
    if (in == ce::INVALID_HANDLE_VALUE)
        return false;
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // If the target cannot be opened the loop is skipped, but the device handle is still closed
    // below.
    bool ok = out >= 0;
    std::vector<char> chunk(kChunkBytes);
    while (ok) {
        ce::DWORD got = 0;
        if (rapi.CeReadFile(in, chunk.data(), static_cast<ce::DWORD>(chunk.size()), &got,
                            nullptr) == 0) {
            ok = false;
            break;
        }
        // A successful read of zero bytes marks the end of the device file.
        if (got == 0)
            break;
        ok = ::write(out, chunk.data(), got) == static_cast<ssize_t>(got);
    }
    rapi.CeCloseHandle(in);
    if (out >= 0)
        ::close(out);
    return ok;
}

// The share is cp's time over the transfer's, so higher is better. With cp at 0.20 s and a
// transfer at 0.25 s it is 80 % and the target is met; above 100 % the transfer beats cp.
void Report(const char* what, uint64_t bytes, double seconds, double cpSeconds)
{
    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    const double share = cpSeconds / seconds * 100.0;
    std::printf("%s: %.0f MiB in %.3f s, %.0f MiB/s; cp %.3f s; %.0f %% of cp (target at least "
                "70 %%): %s\n",
                what, mib, seconds, mib / seconds, cpSeconds, share,
                share >= 70.0 ? "met" : "MISSED");
}

// The root folder backs the device's storage, so the device path \big.bin appears as big.bin in it
// and its size can be checked from the PC side.
bool BenchTransfer(TRapiFunc& rapi, const fs::path& scratch, const fs::path& root, int sizeMib)
{
    const uint64_t bytes = static_cast<uint64_t>(sizeMib) * 1024 * 1024;
    const fs::path pc = scratch / "pc";
    fs::create_directories(pc);
    const fs::path source = pc / "big.bin";
    if (!FillFile(source, bytes)) {
        std::cerr << "could not make the test file\n";
        return false;
    }

    // Each contender gets several rounds, interleaved, so that writeback of the previous
    // round's output weighs on all of them alike; the best round counts.
    double cpSeconds = 1e9;
    double writeSeconds = 1e9;
    double readSeconds = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        if (Run({"cp", source.string(), (pc / "cp.bin").string()}) != 0) {
            std::cerr << "cp failed\n";
            return false;
        }
        // The clock is read before the copy is deleted, so the deletion is not charged to cp. The
        // time does include starting the process.
        cpSeconds = std::min(cpSeconds, SecondsSince(start));
        fs::remove(pc / "cp.bin");

        start = Clock::now();
        if (!WriteToDevice(rapi, source, "\\big.bin") || fs::file_size(root / "big.bin") != bytes) {
            std::cerr << "writing to the device failed\n";
            return false;
        }
        writeSeconds = std::min(writeSeconds, SecondsSince(start));

        // Reads the file written earlier in this round, which is why it is removed from the root
        // only afterwards.
        start = Clock::now();
        if (!ReadFromDevice(rapi, "\\big.bin", pc / "back.bin") ||
            fs::file_size(pc / "back.bin") != bytes) {
            std::cerr << "reading from the device failed\n";
            return false;
        }
        readSeconds = std::min(readSeconds, SecondsSince(start));
        fs::remove(pc / "back.bin");
        fs::remove(root / "big.bin");
    }
    Report("write to device", bytes, writeSeconds, cpSeconds);
    Report("read from device", bytes, readSeconds, cpSeconds);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int files = 10000;
    int sizeMib = 256;
    // Options come in pairs. A last option without a value is ignored, an unknown one is skipped
    // with its value, and a value that is not a number becomes 0 and is raised to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--size-mib") == 0)
            sizeMib = std::max(1, std::atoi(argv[i + 1]));
    }

    const std::string library = tervane::device::DefaultRapiLibraryPath();
    const fs::path cli = fs::path(library).parent_path() / "tervane-devsim";
    if (!fs::exists(library) || !fs::exists(cli)) {
        std::cerr << "the simulated device is not built beside this program\n";
        return 2;
    }

    // Declared before the device objects so that it is destroyed after them, once the simulator
    // has been disconnected.
    ScratchFolder scratch;
    if (scratch.path().empty()) {
        std::cerr << "no scratch folder\n";
        return 2;
    }
    // The simulator's state and the registry it consults stay inside the scratch folder.
    const fs::path root = scratch.path() / "root";
    fs::create_directories(root);
    fs::create_directories(scratch.path() / "home");
    fs::create_directories(scratch.path() / "registry");
    ::setenv("TERVANE_DEVSIM_HOME", (scratch.path() / "home").c_str(), 1);
    ::setenv("TERVANE_REGISTRY_DIR", (scratch.path() / "registry").c_str(), 1);
    // The variables above must be set by now, because Run hands this process's environment to the
    // simulator's command.
    if (Run({cli.string(), "create", "bench", "--root", root.string()}) != 0 ||
        Run({cli.string(), "connect", "bench"}) != 0) {
        std::cerr << "the simulated device could not be set up\n";
        return 2;
    }

    tervane::device::StderrRapiNotifier notifier;
    tervane::common::ThreadSleeper sleeper;
    TRapiFunc rapi(notifier, sleeper, library, 0);
    bool ok = rapi.RapiInit() && rapi.FConnect();
    if (!ok)
        std::cerr << "the simulated device does not answer\n";
    ok = ok && BenchFind(rapi, root, files);
    ok = ok && BenchTransfer(rapi, scratch.path(), root, sizeMib);
    // Reached after a failed step too, so the simulator is disconnected whatever the outcome.
    rapi.RapiUninit();
    Run({cli.string(), "disconnect"});
    // A missed speed target is only printed: 1 means that a step failed, and 2 above means that
    // the setup did.
    return ok ? 0 : 1;
}
