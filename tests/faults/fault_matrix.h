// One job over the sample tree, prepared once and put back before every case, with the checks
// every faulted run must pass:
//  - each item on either side is as it was before the run or as the clean run leaves it;
//  - no temporary file is left (a device that was unplugged may keep one until the next run);
//  - the job's status, last record and error log agree with what was done;
//  - a second run without the fault completes and leaves the sides in step, and a third one
//    finds nothing to do.
#pragma once

#include "fault_rig.h"
#include "tree_snapshot.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tervane::faults {

enum class JobKind
{
    TwoWay,
    SyncToDevice,
    SyncToPc,
};

const char* JobKindName(JobKind kind);

// A fault case: what to arm before the run, on the rig.
struct FaultCase
{
    std::string Name;
    std::function<void(FaultRig& rig)> Arm;
    // The case pulls the plug: a temporary file on the device may outlive the faulted run.
    bool Unplugs = false;
};

// Files the user edits while a case runs (paths as in the snapshots, relative to the job's
// folder on that side): each must hold kUserEdit after the faulted run, and the next run takes
// the edit where the clean run would have taken the planned version.
struct UserEdits
{
    std::vector<std::string> Pc;
    std::vector<std::string> Device;

    bool Any() const { return !Pc.empty() || !Device.empty(); }
};

inline constexpr const char* kUserEdit = "edited after the plan was made";

// What the clean run of the prepared job did, to place faults by.
struct ReferenceRun
{
    RunRecord Record;
    // Waits of the run from its first command on, per command (index = command number - 1).
    std::vector<int> WaitsPerCommand;
    int TotalWaits = 0;
    // Writes to PC files (job folder and data folder) during the run.
    int PcWrites = 0;
};

class FaultMatrix final
{
public:
    static constexpr const char* kJobName = "Mirror";
    static constexpr const char* kDeviceJobFolder = "\\Sync";
    static constexpr const char* kDeviceRecycleFolder = "\\Recycle";

    explicit FaultMatrix(JobKind kind);

    // Builds the rig, the job and its prepared state, and makes the clean reference run. False
    // (with test failures) when any of it went wrong.
    bool Prepare();
    const ReferenceRun& Reference() const { return m_reference; }
    FaultRig& Rig() { return m_rig; }
    std::string PcRoot() const;
    // The host file behind a path of the snapshots, on the PC or on the device.
    std::string HostPath(bool onDevice, const std::string& path) const;
    std::vector<std::string> PcWriteFolders() const;
    // The job's PC folder and every folder below it as prepared, as full paths.
    std::vector<std::string> PcFolders() const;

    // Puts the prepared state back, runs with the case armed, disarms, and checks; then the
    // second and third runs. Returns the faulted run for case-specific checks.
    RunRecord RunCase(const FaultCase& faultCase, const UserEdits& edits = {});

private:
    // What a run can change, as trees that can be written back.
    struct Trees
    {
        Tree Pc;
        Tree Device; // the whole device, recycle folder included
        Tree Data;
        Tree Trash;
    };
    // The same as states, for comparisons.
    struct Snapshot
    {
        States Pc;      // the job's PC folder
        States Device;  // the job's device folder
        States Recycle; // the device recycle folder
        States Data;
        States Trash;
    };

    Trees CaptureTrees() const;
    Snapshot Capture() const;
    static Snapshot SnapshotOf(const Trees& trees);
    void Restore(const Trees& trees);
    std::string DeviceJobHost() const;

    // Every check of a faulted run; problems are added to problems.
    void CheckFaultedRun(const FaultCase& faultCase, const UserEdits& edits, const Snapshot& after,
                         const RunRecord& run, std::vector<std::string>& problems) const;
    void CheckRecords(const Snapshot& after, const RunRecord& run,
                      std::vector<std::string>& problems) const;
    // sourceEdited: the user changed a source of a one-way job, which may then differ.
    void CheckInStep(const Snapshot& state, const char* when, bool sourceEdited,
                     std::vector<std::string>& problems) const;
    void CheckLikeCleanRun(const Snapshot& state, std::vector<std::string>& problems) const;

    JobKind m_kind;
    FaultRig m_rig;
    Trees m_preparedTrees;
    Snapshot m_prepared;
    Snapshot m_planned;
    ReferenceRun m_reference;
    // The record as prepared: an entry a run kept as it was claims nothing new.
    std::set<std::pair<std::string, uint64_t>> m_preparedRecord;
};

} // namespace tervane::faults
