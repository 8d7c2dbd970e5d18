// The tervane-devsim commands: create, connect, disconnect, status, list, remove (serve is in
// wire_serve.h).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tervane::system {
class Registry;
}

namespace tervane::devsim {

class DeviceStore;
class ProcessStarter;

class DevsimCli final
{
public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;   // the state could not be read or written
    static constexpr int kBadInput = 2; // unknown device, missing root, wrong state, bad words

    DevsimCli(DeviceStore& store, system::Registry& registry, ProcessStarter& starter,
              std::ostream& out, std::ostream& err);

    // args without the program name.
    int Run(const std::vector<std::string>& args);

private:
    int Create(const std::vector<std::string>& args);
    int Connect(const std::vector<std::string>& args);
    int Disconnect(const std::vector<std::string>& args);
    int Status();
    int List();
    int Remove(const std::vector<std::string>& args);
    int Usage(std::ostream& stream, int code);
    int Fail(int code, const std::string& message);
    // What the connection software notes about a device that connects (the version window
    // reads it): its type and its maker.
    void WriteDeviceInfo();

    DeviceStore& m_store;
    system::Registry& m_registry;
    ProcessStarter& m_starter;
    std::ostream& m_out;
    std::ostream& m_err;
};

} // namespace tervane::devsim
