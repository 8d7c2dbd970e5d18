#include "fake_system.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace tervane::link::testing {

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Single quotes for the shell.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

FakeSystem::FakeSystem()
{
    std::string pattern = (fs::temp_directory_path() / "tervane-doctor-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
        m_root = pattern;
    for (const char* folder : {"sys/bus/usb/devices", "sys/module", "sys/class/net", "bin"})
        fs::create_directories(m_root / folder);
    fs::create_directory(m_root / "link");
    fs::permissions(m_root / "link", fs::perms::owner_all);
}

FakeSystem::~FakeSystem()
{
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

void FakeSystem::Module(const std::string& name)
{
    fs::create_directories(m_root / "sys/module" / name);
}

void FakeSystem::Usb(const std::string& cls, const std::string& driver, const std::string& net,
                     const std::string& product)
{
    const fs::path devices = m_root / "sys/bus/usb/devices";
    WriteFile(devices / "1-1/product", product + "\n");
    const fs::path usb = devices / "1-1:1.0";
    WriteFile(usb / "bInterfaceClass", cls.substr(0, 2) + "\n");
    WriteFile(usb / "bInterfaceSubClass", cls.substr(3, 2) + "\n");
    WriteFile(usb / "bInterfaceProtocol", cls.substr(6, 2) + "\n");
    if (!driver.empty()) {
        fs::create_directories(m_root / "sys/bus/usb/drivers" / driver);
        fs::create_symlink("../../drivers/" + driver, usb / "driver");
    }
    if (!net.empty())
        fs::create_directories(usb / "net" / net);
}

void FakeSystem::NetInterface(const std::string& name)
{
    fs::create_directories(m_root / "sys/class/net" / name);
}

void FakeSystem::Tool(const std::string& name, const std::string& out, int code)
{
    Script(name, "printf '%s' " + ShellQuoted(out) + "\nexit " + std::to_string(code) + "\n");
}

void FakeSystem::Script(const std::string& name, const std::string& body)
{
    const fs::path path = m_root / "bin" / name;
    WriteFile(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

void FakeSystem::Manager(const rapi::LinkState& state)
{
    rapi::WriteLinkState(LinkDirectory(), state);
    WriteFile(rapi::LinkSocketPath(LinkDirectory()), "");
}

} // namespace tervane::link::testing
