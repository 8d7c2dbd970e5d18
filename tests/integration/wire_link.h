// The device reached over the wire for the second configuration of the run tests: the
// connection manager on a loopback port and the simulated device serving it, both started in
// the test's own folders. Plugging in and out is still done with tervane-devsim; WireLink
// waits until the manager has seen the change, by reading what it reports.
#pragma once

#include "child_process.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tervane::integration {

class WireLink final
{
public:
    // TERVANE_TEST_WIRE=1 selects the wire configuration; TERVANE_TEST_WIRE_RAPI=1 runs it in
    // remote-API version 1.
    static bool Selected();

    WireLink(std::string bin, std::map<std::string, std::string> env, std::string device);
    ~WireLink();

    // Words for tervane-devsim serve (wire faults, version); the next device start uses them.
    void SetDeviceOptions(std::vector<std::string> options) { m_options = std::move(options); }
    // Words for tervane-link run.
    void SetLinkOptions(std::vector<std::string> options) { m_linkOptions = std::move(options); }
    // The manager gets this device password on a pipe (its --password-fd).
    void SetPassword(std::string password) { m_password = std::move(password); }
    // Starts the manager and the device; false with a reason.
    bool Start(std::string& error);
    // Restarts the device with other options.
    bool RestartDevice(std::vector<std::string> options, bool plugged, std::string& error);
    // The environment a program needs to reach the device through the wire library.
    void AddClientEnvironment(std::map<std::string, std::string>& env) const;
    // The simulator's fault variables apply to the device's side: a run asking for other ones
    // gets a device serving with them. plugged: the device is connected in the store.
    bool UseFaults(const std::map<std::string, std::string>& faults, bool plugged,
                   std::string& error);
    // After the device was plugged in or out (by tervane-devsim or by a fault): waits until
    // the manager reports the same.
    bool Sync(bool plugged, std::string& error);
    // Stops the manager alone with SIGTERM, the device still linked; what it wrote and its
    // exit code.
    ProcessResult StopManager();
    // The manager's last report that Sync waited for.
    const std::string& LastReport() const { return m_lastReport; }

private:
    bool StartDevice(std::string& error);
    bool AwaitLine(const std::string& prefix, std::string& error);

    std::string m_bin;
    std::map<std::string, std::string> m_env;
    std::string m_device;
    std::string m_port;
    std::map<std::string, std::string> m_faults;
    std::vector<std::string> m_options;
    std::vector<std::string> m_linkOptions;
    std::string m_password;
    bool m_linked = false;
    std::string m_lastReport;
    std::unique_ptr<ChildProcess> m_link;
    std::unique_ptr<ChildProcess> m_serve;
};

} // namespace tervane::integration
