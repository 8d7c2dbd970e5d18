// A fake machine for the doctor: a sysfs folder, a folder of fake tools (shell scripts that
// print what a test says) and the manager's private folder, all in one temporary folder.
#pragma once

#include "wire/link_state.h"

#include <filesystem>
#include <string>

namespace tervane::link::testing {

class FakeSystem final
{
public:
    FakeSystem();
    ~FakeSystem();
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;

    std::string Sys() const { return (m_root / "sys").string(); }
    std::string Tools() const { return (m_root / "bin").string(); }
    std::string LinkDirectory() const { return (m_root / "link").string(); }

    void Module(const std::string& name);
    // An interface "1-1:1.0" of the device "1-1"; class like "ef/01/01"; driver and net may be
    // empty.
    void Usb(const std::string& cls, const std::string& driver, const std::string& net = "",
             const std::string& product = "Pocket PC");
    void NetInterface(const std::string& name);
    // A tool that prints out and ends with code.
    void Tool(const std::string& name, const std::string& out, int code = 0);
    // A tool that runs a shell script.
    void Script(const std::string& name, const std::string& body);
    std::string Path(const std::string& rel) const { return (m_root / rel).string(); }
    // The manager's published state and its socket.
    void Manager(const rapi::LinkState& state);

private:
    std::filesystem::path m_root;
};

} // namespace tervane::link::testing
