// The device reached over the wire for the second configuration of the run tests: the
// connection manager on a loopback port and the simulated device serving it, both started in
// the test's own folders. Plugging in and out is still done with tervane-devsim; the helper
// waits until the manager has seen the change, by reading what it reports.
#pragma once

#include "child_process.h"

#include <map>
#include <memory>
#include <string>

namespace tervane::integration {

class WireLink final
{
public:
    // TERVANE_TEST_WIRE=1 selects the wire configuration.
    static bool Selected();

    WireLink(std::string bin, std::map<std::string, std::string> env, std::string device);
    ~WireLink();

    // Starts the manager and the device; false with a reason.
    bool Start(std::string& error);
    // The environment a program needs to reach the device through the wire library.
    void AddClientEnvironment(std::map<std::string, std::string>& env) const;
    // The simulator's fault variables apply to the device's side: a run asking for other ones
    // gets a device serving with them. plugged: the device is connected in the store.
    bool UseFaults(const std::map<std::string, std::string>& faults, bool plugged,
                   std::string& error);
    // After the device was plugged in or out (by tervane-devsim or by a fault): waits until
    // the manager reports the same.
    bool Sync(bool plugged, std::string& error);

private:
    bool StartDevice(std::string& error);
    bool AwaitLine(const std::string& prefix, std::string& error);

    std::string m_bin;
    std::map<std::string, std::string> m_env;
    std::string m_device;
    std::string m_port;
    std::map<std::string, std::string> m_faults;
    bool m_linked = false;
    std::unique_ptr<ChildProcess> m_link;
    std::unique_ptr<ChildProcess> m_serve;
};

} // namespace tervane::integration
