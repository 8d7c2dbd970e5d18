// A two-way job and one-way Sync jobs over the sample tree, with a fault placed at every step of
// the plan: the device unplugged, a stop request, a device call or a PC write failing. After each
// case the sides hold only old or planned versions, nothing temporary is left, the job's status,
// record and error log tell what was done, and the next run puts everything in step.
#include "fault_matrix.h"
#include "pc_write_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string>

namespace tervane::faults {
namespace {

class FaultMatrixTest : public ::testing::TestWithParam<JobKind>
{
protected:
    void SetUp() override
    {
        if (!FaultRig::Available())
            GTEST_SKIP() << "the simulated device is not built";
        m_matrix = std::make_unique<FaultMatrix>(GetParam());
        ASSERT_TRUE(m_matrix->Prepare());
    }

    int Commands() const { return static_cast<int>(m_matrix->Reference().Record.Commands.size()); }
    int Waits() const { return m_matrix->Reference().TotalWaits; }

    // Acts once, at the command numbered at.
    static void AtCommand(FaultRig& rig, int at, std::function<void(FaultRig&)> act)
    {
        rig.OnCommandStarted = [&rig, at, act](int number, const engine::TCopyCommand&) {
            if (number == at)
                act(rig);
        };
    }

    // Acts once, at the wait numbered at, counting from the first command on.
    static void AtWait(FaultRig& rig, int at, std::function<void(FaultRig&)> act)
    {
        auto started = std::make_shared<bool>(false);
        auto waits = std::make_shared<int>(0);
        rig.OnCommandStarted = [started](int, const engine::TCopyCommand&) { *started = true; };
        rig.OnSleep = [&rig, at, act, started, waits](uint32_t) {
            if (*started && ++*waits == at)
                act(rig);
        };
    }

    static void Unplug(FaultRig& rig) { rig.Unplug(); }
    static void Stop(FaultRig& rig) { rig.Current()->Terminate(); }

    std::unique_ptr<FaultMatrix> m_matrix;
};

TEST_P(FaultMatrixTest, DeviceUnpluggedBeforeEachCommand)
{
    for (int k = 1; k <= Commands(); ++k) {
        m_matrix->RunCase({"unplugged before command " + std::to_string(k),
                           [k](FaultRig& rig) { AtCommand(rig, k, Unplug); }, true});
    }
}

TEST_P(FaultMatrixTest, DeviceUnpluggedAtEachWaitOfTheCommands)
{
    for (int j = 1; j <= Waits(); ++j) {
        m_matrix->RunCase({"unplugged at wait " + std::to_string(j),
                           [j](FaultRig& rig) { AtWait(rig, j, Unplug); }, true});
    }
}

TEST_P(FaultMatrixTest, StopRequestedAtEachCommand)
{
    for (int k = 1; k <= Commands(); ++k) {
        m_matrix->RunCase({"stop at command " + std::to_string(k),
                           [k](FaultRig& rig) { AtCommand(rig, k, Stop); }});
    }
}

TEST_P(FaultMatrixTest, StopRequestedAtEachWaitOfTheCommands)
{
    for (int j = 1; j <= Waits(); ++j) {
        m_matrix->RunCase(
            {"stop at wait " + std::to_string(j), [j](FaultRig& rig) { AtWait(rig, j, Stop); }});
    }
}

// The item of each file command edited by the user after the plan was made, just before the
// command runs: the file the command would overwrite or delete, else its source.
TEST_P(FaultMatrixTest, EachItemChangedSincePlanning)
{
    const auto& commands = m_matrix->Reference().Record.Commands;
    const std::string pcRoot = m_matrix->PcRoot() + "/";
    const std::string ceRoot = std::string(FaultMatrix::kDeviceJobFolder) + "\\";
    int edits = 0;
    for (int k = 1; k <= Commands(); ++k) {
        const engine::TCopyCommand& command = commands[static_cast<size_t>(k - 1)].Command;
        bool onDevice = false;
        switch (command.Kind) {
        case engine::ckDeleteCE:
            onDevice = true;
            break;
        case engine::ckCopyToCE:
            onDevice = command.CeSeen.Present;
            break;
        case engine::ckCopyToPC:
            onDevice = !command.PCSeen.Present;
            break;
        case engine::ckDeletePC:
            break;
        default:
            continue; // folder commands are not checked before acting
        }
        std::string path =
            onDevice ? command.CePath.substr(ceRoot.size()) : command.PCPath.substr(pcRoot.size());
        std::replace(path.begin(), path.end(), '\\', '/');
        const std::string host = m_matrix->HostPath(onDevice, path);
        const FaultCase edit{"changed since planning at command " + std::to_string(k),
                             [k, host](FaultRig& rig) {
                                 AtCommand(rig, k, [host](FaultRig&) {
                                     WriteBytes(host, kUserEdit);
                                     const timespec times[2] = {{1900000000, 0}, {1900000000, 0}};
                                     ::utimensat(AT_FDCWD, host.c_str(), times, 0);
                                 });
                             }};
        UserEdits edited;
        (onDevice ? edited.Device : edited.Pc).push_back(path);
        const RunRecord run = m_matrix->RunCase(edit, edited);
        // The edited item is left for the next run (and the folders holding it stay).
        const auto changed =
            std::count_if(run.Commands.begin(), run.Commands.end(), [](const FinishedCommand& c) {
                return c.SessionLine.find("Changed since the plan was made") != std::string::npos;
            });
        EXPECT_EQ(changed, 1) << edit.Name;
        ++edits;
    }
    EXPECT_GT(edits, 0);
}

TEST_P(FaultMatrixTest, EachPcWriteFails)
{
    const auto folders = m_matrix->PcWriteFolders();
    for (int n = 1; n <= m_matrix->Reference().PcWrites; ++n) {
        m_matrix->RunCase({"PC write " + std::to_string(n) + " fails",
                           [n, folders](FaultRig&) { ArmPcWriteFault(folders, n); }});
    }
}

TEST_P(FaultMatrixTest, EachPcFolderCannotBeRead)
{
    for (const std::string& folder : m_matrix->PcFolders()) {
        const RunRecord run =
            m_matrix->RunCase({"PC folder " + folder + " cannot be read",
                               [folder](FaultRig&) { ArmPcFolderFault(folder); }});
        EXPECT_EQ(run.Summary.ItemsRefused, 1) << folder;
    }
}

TEST_P(FaultMatrixTest, DeviceSizesStayZero)
{
    const RunRecord run =
        m_matrix->RunCase({"device sizes read 0", [](FaultRig& rig) {
                               rig.InjectDeviceFault("TERVANE_DEVSIM_ZERO_SIZES", "100000");
                           }});
    EXPECT_GT(run.Failed(), 0);
}

// A device operation failing at its n-th call, width calls in a row so that the run's own
// retries fail as well.
struct DeviceFault
{
    const char* Name;
    const char* Variable;
    int Width;
};

constexpr DeviceFault kDeviceFaults[] = {
    {"write", "TERVANE_DEVSIM_FAIL_WRITE", 3},
    {"read", "TERVANE_DEVSIM_FAIL_READ", 4},
    {"open", "TERVANE_DEVSIM_FAIL_OPEN", 3},
    {"move", "TERVANE_DEVSIM_FAIL_MOVE", 1},
    {"delete", "TERVANE_DEVSIM_FAIL_DELETE", 1},
    {"folder creation", "TERVANE_DEVSIM_FAIL_MKDIR", 1},
    {"folder removal", "TERVANE_DEVSIM_FAIL_RMDIR", 8},
    // A device folder that cannot be listed, at once or part way.
    {"folder search", "TERVANE_DEVSIM_FAIL_FIND", 1},
    {"folder search step", "TERVANE_DEVSIM_FAIL_FIND_NEXT", 1},
};

// Runs past the last call of an operation change nothing; this many in a row end the walk.
constexpr int kQuietRunsToEnd = 3;
constexpr int kMostCalls = 400;

TEST_P(FaultMatrixTest, EachDeviceCallFails)
{
    for (const DeviceFault& fault : kDeviceFaults) {
        int quiet = 0;
        for (int n = 1; n <= kMostCalls && quiet < kQuietRunsToEnd; ++n) {
            std::string calls;
            for (int i = 0; i < fault.Width; ++i)
                calls += (i > 0 ? "," : "") + std::to_string(n + i);
            const RunRecord run = m_matrix->RunCase(
                {std::string("device ") + fault.Name + " " + calls + " fails",
                 [&fault, calls](FaultRig& rig) { rig.InjectDeviceFault(fault.Variable, calls); }});
            quiet = run.Failed() + run.Summary.ItemsRefused == 0 ? quiet + 1 : 0;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, FaultMatrixTest,
                         ::testing::Values(JobKind::TwoWay, JobKind::SyncToDevice,
                                           JobKind::SyncToPc),
                         [](const ::testing::TestParamInfo<JobKind>& info) {
                             return std::string(JobKindName(info.param));
                         });

} // namespace
} // namespace tervane::faults
