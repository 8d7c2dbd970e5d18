// The planner over an in-memory device and a real PC folder.
#pragma once

#include "engine/planner.h"

#include "common/text_utils.h"
#include "engine/pc_listings.h"
#include "engine_core_support.h"
#include "planner_fake_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace tervane::engine {

using test::At;
using test::FakeDevice;
using test::SameTime;

constexpr const char* kCeRoot = "\\Dev";

// Not derived from testing::Test, because TestWithParam already brings that base and the table
// tests would otherwise have it twice.
class PlannerFixture
{
protected:
    PlannerFixture()
    {
        m_pcRoot = m_temp / "pc";
        std::filesystem::create_directories(m_pcRoot);
        // Without its root the device would answer the first search with false, as for an
        // unreadable folder.
        m_device.AddFolder(kCeRoot);
        m_job.Name = "Job";
        m_job.PCFolder = m_pcRoot;
        m_job.CeFolder = kCeRoot;
        // These patterns and subfolders on are the widest job; tests narrow it where they need to.
        m_job.TargetFile = {"*.*", "*"};
        m_job.RetrieveSubdir = true;
    }

    std::string Pc(const std::string& rel) const { return m_pcRoot + "/" + rel; }
    std::string Ce(const std::string& rel) const { return std::string(kCeRoot) + "\\" + rel; }

    void PcFile(const std::string& rel, const ce::FILETIME& time)
    {
        test::WriteFile(Pc(rel), "pc");
        // The time is set last because writing the file changes it.
        test::SetTime(Pc(rel), time);
    }
    void PcFolder(const std::string& rel, const ce::FILETIME& time)
    {
        std::filesystem::create_directories(Pc(rel));
        // Files created in the folder later move its time again.
        test::SetTime(Pc(rel), time);
    }
    void CeFile(const std::string& rel, const ce::FILETIME& time)
    {
        m_device.AddFile(Ce(rel), time);
    }
    void CeFolder(const std::string& rel, const ce::FILETIME& time)
    {
        m_device.AddFolder(Ce(rel), time);
    }
    void Recorded(const std::string& name, const ce::FILETIME& time)
    {
        // LastLog is what the previous run recorded; names are relative to the job folders and use
        // backslashes on both sides.
        m_job.LastLog.push_back({name, time});
    }

    // As the run plans: the PC pass takes the folders the device pass read.
    int32_t Plan()
    {
        // The listings last for one call, so a second Plan in the same test reads the PC folders
        // again.
        PcListings listings;
        return GetCommandByCe(m_job, &m_stop, m_device, &listings) +
               GetCommandByPC(m_job, &m_stop, &listings);
    }

    // The name must match exactly, case included. The pointer goes stale once Commands grows or is
    // cleared.
    const TCopyCommand* Find(const std::string& relName) const
    {
        for (const auto& command : m_job.Commands) {
            if (command.RelName == relName)
                return &command;
        }
        return nullptr;
    }

    // Searches the records this planning made, not LastLog.
    const TLogData* Logged(const std::string& name) const
    {
        for (const auto& entry : m_job.NewLog) {
            if (entry.Name == name)
                return &entry;
        }
        return nullptr;
    }

    test::TempFolder m_temp;
    std::string m_pcRoot;
    FakeDevice m_device;
    TJobInfo m_job;
    std::atomic<bool> m_stop{false};
};

} // namespace tervane::engine
