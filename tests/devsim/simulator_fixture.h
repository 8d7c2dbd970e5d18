// A simulator with one connected device on a temporary root, called directly (no library).
#pragma once

#include "devsim/device_simulator.h"
#include "devsim/device_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tervane::devsim::testing {

// Ties a DeviceStore, which keeps the device and its connection state, to a DeviceSimulator that
// reads the same home folder. Tests call m_sim for the device's view and use Host for the disk's
// view of the same files. The simulator finds the device through the store, so the device is
// created and connected before Start.
class SimulatorTest : public ::testing::Test
{
protected:
    // Creates and connects the device "pda" (storage card "Storage Card", device name
    // "Pocket PC") and starts the simulator.
    void SetUp() override
    {
        // Root and home are neighbours in the temporary folder, so a file placed directly in that
        // folder lies outside the device.
        m_root = m_temp.Path() + "/root";
        ::mkdir(m_root.c_str(), 0755);
        DeviceConfig config;
        config.Name = "pda";
        config.Root = m_root;
        config.StorageCards = {"Storage Card"};
        config.IdentName = "Pocket PC";
        ASSERT_EQ(m_store.Create(config), StoreResult::Ok);
        ConnectionState state;
        ASSERT_EQ(m_store.Connect("pda", state), StoreResult::Ok);
        Start(FaultPlan());
    }
    void TearDown() override { m_sim.CeRapiUninit(); }

    // Starts the simulator again with these faults.
    void Restart(const FaultPlan& faults)
    {
        // The running simulator is ended first. The store is untouched, so the device stays
        // connected and its files remain.
        m_sim.CeRapiUninit();
        Start(faults);
    }
    void Start(const FaultPlan& faults)
    {
        SimulatorSettings settings;
        settings.Home = m_store.Home();
        settings.Faults = faults;
        // A failed ASSERT leaves this helper only; the calling test continues and its own checks
        // would then fail as well.
        ASSERT_EQ(m_sim.CeRapiInit(settings), 0);
    }

    std::string Host(const std::string& relative) const { return m_root + "/" + relative; }

    // Shares reading by default, so a second reader can open the file but a second writer cannot.
    ce::HANDLE Open(const std::string& path, ce::DWORD access, ce::DWORD creation,
                    ce::DWORD share = ce::FILE_SHARE_READ)
    {
        return m_sim.CeCreateFile(Wide(path).c_str(), access, share, creation);
    }

    // Writes a whole file through the device API.
    bool WriteDevice(const std::string& path, const std::string& content)
    {
        const ce::HANDLE file = Open(path, ce::GENERIC_WRITE, ce::CREATE_ALWAYS);
        if (file == ce::INVALID_HANDLE_VALUE)
            return false;
        ce::DWORD written = 0;
        const bool ok = m_sim.CeWriteFile(file, content.data(),
                                          static_cast<ce::DWORD>(content.size()), &written) &&
                        written == content.size();
        // The close comes first in the condition so that the handle is released even after a
        // failed write.
        return m_sim.CeCloseHandle(file) && ok;
    }

    // Reads from the current position to the end and leaves the handle open for the caller.
    std::string ReadDevice(ce::HANDLE file)
    {
        std::string content;
        char buffer[7]; // small on purpose: several reads per file
        ce::DWORD read = 0;
        // A count of 0 marks the end. A failed read ends the loop too, so an error shows up as
        // content that is too short.
        while (m_sim.CeReadFile(file, buffer, sizeof buffer, &read) && read > 0)
            content.append(buffer, read);
        return content;
    }

    ce::DWORD Attributes(const std::string& path)
    {
        return m_sim.CeGetFileAttributes(Wide(path).c_str());
    }

    // The names a find-first/next walk returns.
    std::vector<std::string> FindNames(const std::string& pattern)
    {
        std::vector<std::string> names;
        ce::CE_FIND_DATA data{};
        const ce::HANDLE find = m_sim.CeFindFirstFile(Wide(pattern).c_str(), &data);
        // No match and a failed search both come back as an empty list. There is no handle to
        // close in that case.
        if (find == ce::INVALID_HANDLE_VALUE)
            return names;
        // Find-first has already filled data with the first entry, so it is stored before asking
        // for the next.
        do {
            names.push_back(Narrow(data.cFileName));
        } while (m_sim.CeFindNextFile(find, &data));
        EXPECT_TRUE(m_sim.CeFindClose(find));
        return names;
    }

    // Changes the state through the store, behind the simulator's back, like the device being
    // unplugged.
    void Disconnect()
    {
        ConnectionState before;
        ASSERT_EQ(m_store.Disconnect(before), StoreResult::Ok);
    }
    void Reconnect()
    {
        ConnectionState state;
        ASSERT_EQ(m_store.Connect("pda", state), StoreResult::Ok);
    }

    // The order matters: m_store takes its path from m_temp and must be declared after it.
    // Destruction runs in reverse, so the temporary folder outlives the store and the simulator.
    TempFolder m_temp;
    DeviceStore m_store{m_temp.Path() + "/home"};
    std::string m_root;
    DeviceSimulator m_sim;
};

} // namespace tervane::devsim::testing
