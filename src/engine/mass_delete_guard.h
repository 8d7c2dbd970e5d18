// Holds back a plan that would delete much of one side. A drive that is not mounted, a folder
// emptied by another program or a reset device look to the planner like a user who deleted
// everything, and a two-way or Sync job would faithfully delete it all on the other side. The
// guard counts the deletions a job's plan holds per side and compares them with what the job's
// last record lists; the run then lets its front end decide.
#pragma once

#include "engine/records.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tervane::engine {

struct MassDeleteSide
{
    // Files and folders the plan deletes or removes on this side (to the trash or the device
    // recycle folder included).
    int Deletions = 0;
    // Items of the job seen on this side when the plan was made.
    int Present = 0;
    // The deletions exceed the threshold.
    bool TooMany = false;
    // The job found nothing on this side although the record lists items, and the plan deletes
    // on the other side.
    bool Empty = false;
    // The first few items to be deleted here, in plan order.
    std::vector<std::string> FirstPaths;
};

struct MassDeleteFinding
{
    std::string JobName;
    // Entries of the job's last record.
    int RecordedItems = 0;
    MassDeleteSide Pc;
    MassDeleteSide Ce;

    bool Guarded() const { return Pc.TooMany || Ce.TooMany || Pc.Empty || Ce.Empty; }
    int Deletions() const { return Pc.Deletions + Ce.Deletions; }
};

class MassDeleteGuard final
{
public:
    static constexpr int kDefaultPercent = 50;
    // Fewer deletions than this never count as too many.
    static constexpr int kMinimumItems = 10;
    static constexpr size_t kShownPathsPerSide = 3;

    // percent of the recorded items; 0 turns the guard off; anything outside 0..100 is taken as
    // the default, so that a damaged setting does not switch the guard off.
    explicit MassDeleteGuard(int percent);

    bool Enabled() const { return m_percent > 0; }
    int Percent() const { return m_percent; }

    // Whether the plan deletes anything at all (then the record is worth reading).
    static bool PlansDeletions(const std::vector<TCopyCommand>& commands);

    // Counts the deletions of the job's sorted plan per side. recordedItems is the number of
    // entries of the job's last record; with none (a first run) each side's items seen now
    // are the measure instead. The entries the planner put in NewLog are items in step on both
    // sides.
    MassDeleteFinding Inspect(const TJobInfo& job, size_t recordedItems) const;

private:
    int m_percent;
};

// The number of entries of the job's last record: LastLog for a two-way job, else read from
// its job file (one-way jobs are planned without it, but it still lists what the last run left).
size_t RecordedItemCount(const TJobInfo& job, const std::string& jobFilePath);

// The lines that tell a user what the guard found: the deletions per side against the record,
// and an empty side. One line each, in the run's language.
std::vector<std::string> MassDeleteLines(const MassDeleteFinding& finding);

} // namespace tervane::engine
