// A test that plants bait outside the job's folders, runs hostile input and checks that the bait
// and everything else outside the job's folders is exactly as it was.
#pragma once

#include "child_run.h"
#include "fault_rig.h"
#include "tree_snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tervane::hostile {

class HostileTest : public ::testing::Test
{
protected:
    void SetUp() override;

    faults::FaultRig& Rig() { return *m_rig; }
    std::string Temp() const { return m_rig->Temp(); }
    std::string PcFolder(const std::string& job) const { return Temp() + "/pc-" + job; }
    // The host folder behind the device folder "\<job>".
    std::string DeviceFolder(const std::string& job) const;
    // A job "name" between PcFolder(name) and "\name", both made; both count as its folders.
    void AddJob(const std::string& name,
                const std::function<void(storage::JobSettings&)>& edit = nullptr);
    // Makes PcFolder(name) and DeviceFolder(name) as the folders of a job.
    void MakeJobFolders(const std::string& name);

    // tervane-run of the build with this test's folders as its whole world.
    ChildResult RunTervaneRun(const std::vector<std::string>& args);

    // Every item outside the job's folders and the program's own folders: path -> state and
    // time.
    std::map<std::string, std::string> Outside() const;
    void ExpectOutsideUntouched() const;

private:
    std::unique_ptr<faults::FaultRig> m_rig;
    std::vector<std::string> m_jobFolders;
    std::map<std::string, std::string> m_outsideBefore;
};

} // namespace tervane::hostile
