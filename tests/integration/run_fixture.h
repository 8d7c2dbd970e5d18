// A world of its own per test: a data directory, a simulated device "pda" on a temporary root,
// PC folders, a registry and a desktop data folder (so no real trash is ever reached), and the
// real tervane-run and tervane-devsim programs started in it.
#pragma once

#include "child_process.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/last_record.h"
#include "storage/log_lines.h"
#include "wire_link.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tervane::integration {

namespace fs = std::filesystem;

// Prepares one temporary folder tree per test and drives the command line programs against it as
// child processes. SetUp fills m_root, m_bin and m_env, which the path helpers and program
// starters then use, so a derived SetUp has to call this one first and stop if it failed. A test
// typically adds a job, writes files with fixed times, calls Run, and then compares the files,
// logs and records left on disk. When m_wire is set, Run and Devsim also bring the link into step
// with the simulator after the program ends.
class RunFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("TERVANE_BIN_DIR");
        ASSERT_NE(bin, nullptr) << "TERVANE_BIN_DIR is not set";
        m_bin = bin;
        std::string pattern = (fs::temp_directory_path() / "tervane-run-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable buffer. m_root is set only after
        // it succeeds, so after a failure here TearDown has an empty path and removes nothing.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        for (const char* folder : {"data/pda", "device", "devsim", "registry", "xdg", "home"})
            fs::create_directories(m_root / folder);
        m_env = {{"TERVANE_DATA_DIR", Path("data")},
                 {"TERVANE_DEVSIM_HOME", Path("devsim")},
                 {"TERVANE_REGISTRY_DIR", Path("registry")},
                 {"TERVANE_DEVICE_PAUSE_MS", "0"},
                 {"XDG_DATA_HOME", Path("xdg")},
                 {"XDG_CONFIG_HOME", Path("home/.config")},
                 {"HOME", Path("home")}};
        // The device is created before it is connected. m_wire is still null for both calls, so
        // Devsim skips its Sync.
        ASSERT_EQ(Devsim({"create", "pda", "--root", Path("device")}).ExitCode, 0);
        ASSERT_EQ(Devsim({"connect", "pda"}).ExitCode, 0);
        if (OverWire()) {
            // Added before the link is constructed because m_env is passed to it; the options
            // likewise go in before Start.
            m_env["TERVANE_LINK_DIR"] = Path("link");
            m_wire = std::make_unique<WireLink>(m_bin, m_env, "pda");
            m_wire->SetDeviceOptions(DeviceOptions());
            m_wire->SetLinkOptions(LinkOptions());
            std::string error;
            ASSERT_TRUE(m_wire->Start(error)) << error;
            m_wire->AddClientEnvironment(m_env);
        }
    }

    void TearDown() override
    {
        // The link goes first, since it was started with folders below m_root that the next step
        // deletes.
        m_wire.reset();
        std::error_code ignored;
        // The error_code overload does not throw, so a failed clean-up cannot fail the test.
        fs::remove_all(m_root, ignored);
    }

    // The second configuration reaches the device over the wire.
    virtual bool OverWire() const { return WireLink::Selected(); }
    // Called from SetUp rather than from a constructor, so overrides in derived fixtures take
    // effect.
    virtual std::vector<std::string> DeviceOptions() const { return {}; }
    virtual std::vector<std::string> LinkOptions() const { return {}; }

    std::string Path(const std::string& rel) const { return (m_root / rel).string(); }
    std::string Pc(const std::string& job, const std::string& rel = "") const
    {
        // Pc("notes", "plan.md") ends in "pc-notes/plan.md"; without rel the result is the job's
        // folder, with no trailing slash.
        return Path("pc-" + job + (rel.empty() ? "" : "/" + rel));
    }
    std::string Dev(const std::string& job, const std::string& rel = "") const
    {
        return Path("device/" + job + (rel.empty() ? "" : "/" + rel));
    }
    std::string JobFile(const std::string& job, const char* extension = ".jobdat") const
    {
        return Path("data/pda/" + job + extension);
    }

    // A job between Pc(name) and "\name" that sends nothing to any trash; edit changes the
    // editor-form settings before they are saved.
    void AddJob(const std::string& name, int index,
                const std::function<void(storage::JobSettings&)>& edit = nullptr)
    {
        fs::create_directories(Pc(name));
        fs::create_directories(Dev(name));
        storage::JobSettings settings;
        settings.PCFolder = Pc(name);
        settings.CeFolder = "\\" + name;
        settings.PCRecycle = false;
        settings.CeRecycle = false;
        settings.Index = index;
        // Runs after the defaults are filled in and before the save, so it can override any of
        // them.
        if (edit)
            edit(settings);
        storage::IniFile ini(JobFile(name));
        storage::SaveJobSettings(ini, settings);
    }

    ProcessResult Run(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& extraEnv = {})
    {
        if (!m_wire)
            return RunProcess(m_bin + "/tervane-run", args, Env(extraEnv));
        // Over the wire the simulator's faults are the device's: it serves with them.
        std::map<std::string, std::string> faults, others;
        // rfind with position 0 matches only at the start of the name: TERVANE_DEVSIM_FAIL_WRITE
        // goes to faults, any name without that prefix to the program's own environment.
        for (const auto& [name, value] : extraEnv)
            (name.rfind("TERVANE_DEVSIM_", 0) == 0 ? faults : others)[name] = value;
        std::string error;
        // Called with an empty map too, so every run states its own faults. EXPECT is used because
        // ASSERT needs a function returning void.
        EXPECT_TRUE(m_wire->UseFaults(faults, DevicePlugged(), error)) << error;
        ProcessResult result = RunProcess(m_bin + "/tervane-run", args, Env(others));
        EXPECT_TRUE(m_wire->Sync(DevicePlugged(), error)) << error;
        return result;
    }
    ProcessResult Devsim(const std::vector<std::string>& args)
    {
        ProcessResult result = RunProcess(m_bin + "/tervane-devsim", args, m_env);
        std::string error;
        if (m_wire) {
            EXPECT_TRUE(m_wire->Sync(DevicePlugged(), error)) << error;
        }
        return result;
    }
    bool DevicePlugged() const
    {
        // Calls RunProcess directly: Devsim asks for the plugged state when there is a link, so
        // going through it would recurse without end.
        const ProcessResult status = RunProcess(m_bin + "/tervane-devsim", {"status"}, m_env);
        return status.Out.rfind("Connected: ", 0) == 0;
    }
    std::map<std::string, std::string> Env(const std::map<std::string, std::string>& extra) const
    {
        // Works on a copy, so extra variables replace the fixture's values for one run only.
        std::map<std::string, std::string> env = m_env;
        for (const auto& [name, value] : extra)
            env[name] = value;
        return env;
    }
    std::string RunProgram() const { return m_bin + "/tervane-run"; }

    static void Write(const std::string& path, const std::string& content,
                      int64_t mtime = 1700000000)
    {
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream is closed at the end of this statement; a later close could write
        // again and undo the time set next.
        std::ofstream(path, std::ios::binary) << content;
        SetMtime(path, mtime);
    }
    static void SetMtime(const std::string& path, int64_t seconds)
    {
        // Sets access and modification time alike, to whole seconds.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    static std::string Read(const std::string& path)
    {
        // A missing file reads as an empty string, so use Exists where the difference matters.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool Exists(const std::string& path) { return fs::exists(path); }

    // Every file and folder below root, one line each: kind, relative path, size, mtime in ns.
    static std::vector<std::string> TreeListing(const std::string& root)
    {
        std::vector<std::string> lines;
        // Links to folders are not entered, and lstat below describes the link itself, which is
        // listed as "f".
        for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
            struct stat info
            {
            };
            ::lstat(it->path().c_str(), &info);
            const long long ns =
                static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
            // A one-byte file gives "f sub/a.txt 1 1700000000000000000". Folders show "-" for
            // their size, but their time still reveals entries added or removed.
            lines.push_back(std::string(S_ISDIR(info.st_mode) ? "d " : "f ") +
                            fs::relative(it->path(), root).string() + " " +
                            (S_ISDIR(info.st_mode) ? "-" : std::to_string(info.st_size)) + " " +
                            std::to_string(ns));
        }
        // Directory iteration has no fixed order; sorting lets two listings be compared directly.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // The names of the files below root (relative paths), sorted.
    static std::vector<std::string> Files(const std::string& root)
    {
        std::vector<std::string> names;
        // Folders are left out, so an empty one does not show up here; TreeListing does list it.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                names.push_back(fs::relative(entry.path(), root).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> SessionLog() const
    {
        std::vector<std::string> lines;
        storage::ReadLogLines(Path("data/tervane.log"), lines);
        return lines;
    }
    std::vector<storage::TLogData> LastRecord(const std::string& job) const
    {
        std::vector<storage::TLogData> record;
        storage::ReadLastLog(record, storage::IniFile(JobFile(job)));
        return record;
    }
    std::string StoredStatus(const std::string& job) const
    {
        return storage::IniFile(JobFile(job)).ReadStr("JobData", "LastStatus", "-");
    }

    fs::path m_root;
    std::string m_bin;
    std::map<std::string, std::string> m_env;
    // Null when the simulator is reached directly; Run and Devsim test this pointer, not
    // OverWire().
    std::unique_ptr<WireLink> m_wire;
};

} // namespace tervane::integration
