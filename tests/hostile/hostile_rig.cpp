/*
 * Surrounds the folders a job may touch with bait files and compares everything outside those
 * folders before and after a run. SetUp plants the bait and takes the first snapshot;
 * MakeJobFolders, also reached through AddJob, adds a job's two folders to the allowed list and
 * takes the snapshot anew. ExpectOutsideUntouched holds the present state against that last
 * snapshot, so jobs have to be added before the input under test runs.
 */
#include "hostile_rig.h"

#include "storage/ini_file.h"

#include <cstdlib>
#include <filesystem>

namespace tervane::hostile {

namespace fs = std::filesystem;

namespace {

// The added slash keeps siblings apart: pc-Docs/a.txt is within pc-Docs, pc-Docs2/a.txt is not.
bool Within(const std::string& path, const std::string& folder)
{
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// TERVANE_BIN_DIR, else the folder of the test program (the build puts both together).
std::string BinDir()
{
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("TERVANE_BIN_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path().string();
}

} // namespace

void HostileTest::SetUp()
{
    // A skip or a failed assertion here keeps the test body from running, so no test body uses
    // Rig() without a ready rig.
    if (!faults::FaultRig::Available())
        GTEST_SKIP() << "the simulated device is not built";
    m_rig = std::make_unique<faults::FaultRig>();
    ASSERT_TRUE(m_rig->Ready());
    // The program's own folders may change; the bait may not.
    m_jobFolders = {"data", "trash", "devsim-home", "registry", "home"};
    faults::WriteBytes(Temp() + "/outside/secret.txt", "keep me");
    faults::WriteBytes(Temp() + "/outside/folder/deeper.txt", "keep me too");
    faults::WriteBytes(Temp() + "/x", "a file where a climbing name would land");
    faults::WriteBytes(m_rig->DeviceHost() + "/Other/keep.txt", "another device folder");
    m_outsideBefore = Outside();
}

std::string HostileTest::DeviceFolder(const std::string& job) const
{
    return m_rig->DeviceHost() + "/" + job;
}

void HostileTest::MakeJobFolders(const std::string& name)
{
    fs::create_directories(PcFolder(name));
    fs::create_directories(DeviceFolder(name));
    m_jobFolders.push_back("pc-" + name);
    m_jobFolders.push_back("device/" + name);
    // Taken after both folders exist, so making them does not count as a change.
    m_outsideBefore = Outside();
}

void HostileTest::AddJob(const std::string& name,
                         const std::function<void(storage::JobSettings&)>& edit)
{
    MakeJobFolders(name);
    m_rig->AddJob(name, PcFolder(name), "\\" + name, edit);
}

ChildResult HostileTest::RunTervaneRun(const std::vector<std::string>& args)
{
    const std::string home = Temp() + "/home";
    return RunChild(BinDir() + "/tervane-run", args,
                    {{"HOME", home},
                     {"XDG_DATA_HOME", home + "/share"},
                     {"XDG_CONFIG_HOME", home + "/config"},
                     {"XDG_STATE_HOME", home + "/state"},
                     {"TERVANE_DATA_DIR", m_rig->DataDir()},
                     {"TERVANE_DEVICE_PAUSE_MS", "0"}});
}

std::map<std::string, std::string> HostileTest::Outside() const
{
    std::map<std::string, std::string> outside;
    const faults::Tree tree = faults::ReadTree(Temp());
    const faults::States states = faults::StatesOf(tree);
    for (const auto& [path, item] : tree) {
        bool mayChange = false;
        for (const std::string& folder : m_jobFolders)
            mayChange = mayChange || Within(path, folder);
        // The time is part of the value, so a file rewritten later with the same content still
        // shows as changed.
        if (!mayChange)
            outside[path] = states.at(path) + "@" + std::to_string(item.Modified.tv_sec) + "." +
                            std::to_string(item.Modified.tv_nsec);
    }
    return outside;
}

void HostileTest::ExpectOutsideUntouched() const
{
    const auto now = Outside();
    for (const auto& [path, state] : now) {
        const auto before = m_outsideBefore.find(path);
        EXPECT_TRUE(before != m_outsideBefore.end() && before->second == state)
            << "changed outside the job's folders: " << path;
    }
    // The first loop finds new and changed items, this one those that vanished.
    for (const auto& [path, state] : m_outsideBefore)
        EXPECT_TRUE(now.count(path) != 0) << "gone from outside the job's folders: " << path;
}

} // namespace tervane::hostile
