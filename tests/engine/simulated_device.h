// A simulated device on a temporary root, connected through the command-line tool, and a
// binding to it. State, registry and device files all live in one temporary folder.
#pragma once

#include "device/rapi_func.h"
#include "engine_core_support.h"
#include "../support/devsim_faults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tervane::engine::test {

class SilentNotifier final : public device::RapiNotifier
{
public:
    void ShowError(const std::string& text) override { Messages.push_back(text); }
    void ShowPlain(const std::string& text) override { Messages.push_back(text); }
    std::vector<std::string> Messages;
};

class SimulatedDevice
{
public:
    explicit SimulatedDevice(const TempFolder& temp)
        : m_root(temp / "device"), m_binDir(BinDir()),
          m_api(m_notifier, m_sleeper, m_binDir + "/libtervane-devsim.so", 0)
    {
        std::filesystem::create_directories(m_root);
        ::setenv("TERVANE_DEVSIM_HOME", (temp / "devsim-home").c_str(), 1);
        ::setenv("TERVANE_REGISTRY_DIR", (temp / "registry").c_str(), 1);
        ClearFaults();
        m_ready = Tool("create T --root '" + m_root + "'") && Tool("connect T") &&
                  m_api.LoadRapi() && m_api.FConnect();
    }
    ~SimulatedDevice()
    {
        Tool("disconnect");
        m_api.RapiUninit();
        ClearFaults();
    }

    // TERVANE_BIN_DIR, else the folder of the test program (the build puts both together).
    static std::string BinDir()
    {
        if (const char* dir = std::getenv("TERVANE_BIN_DIR"); dir != nullptr && *dir != '\0')
            return dir;
        std::error_code error;
        return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
    }
    static bool Available()
    {
        return std::filesystem::exists(BinDir() + "/tervane-devsim") &&
               std::filesystem::exists(BinDir() + "/libtervane-devsim.so");
    }

    bool Ready() const { return m_ready; }
    device::TRapiFunc& Api() { return m_api; }
    // The host file behind a device path below the root ("\a\b" -> <root>/a/b).
    std::string Host(const std::string& rel) const { return m_root + "/" + rel; }

    // Faults apply from the next start of the library.
    void Inject(const std::string& variable, const std::string& value)
    {
        ::setenv(variable.c_str(), value.c_str(), 1);
        m_api.ReStart();
    }
    static void ClearFaults()
    {
        for (const char* variable : tervane::test::kDevsimFaultVariables)
            ::unsetenv(variable);
    }
    bool Tool(const std::string& arguments)
    {
        const std::string command =
            "'" + m_binDir + "/tervane-devsim' " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

private:
    std::string m_root;
    std::string m_binDir;
    SilentNotifier m_notifier;
    FakeSleeper m_sleeper;
    device::TRapiFunc m_api;
    bool m_ready = false;
};

} // namespace tervane::engine::test
