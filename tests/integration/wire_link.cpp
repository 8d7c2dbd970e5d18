/*
 * Runs the connection manager and the simulated device as child processes and keeps a test in step
 * with them by reading the manager's output. Start launches the manager on a free port, takes the
 * port from its first line and points the device at it. Later changes pass through Sync, which
 * reads lines until the expected report arrives. m_linked remembers the state last waited for, so
 * Sync belongs after each single change of the plug.
 */
#include "wire_link.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tervane::integration {

bool WireLink::Selected()
{
    const char* value = std::getenv("TERVANE_TEST_WIRE");
    return value && std::string(value) == "1";
}

WireLink::WireLink(std::string bin, std::map<std::string, std::string> env, std::string device)
    : m_bin(std::move(bin)), m_env(std::move(env)), m_device(std::move(device))
{
}

WireLink::~WireLink()
{
    // The device goes before the manager it is linked to. A pointer is null if Start did not get
    // that far or StopManager ran.
    for (auto* child : {&m_serve, &m_link}) {
        if (*child) {
            (*child)->Signal(SIGTERM);
            (*child)->Wait();
        }
    }
}

// Blocks until a line matches, dropping the others, and fails only when the output ends.
bool WireLink::AwaitLine(const std::string& prefix, std::string& error)
{
    std::string line;
    while (m_link->ReadLine(line)) {
        // Matches at position 0 only, so "Disconnected" does not pass for "Connected".
        if (line.rfind(prefix, 0) == 0) {
            m_lastReport = line;
            return true;
        }
    }
    error = "the connection manager ended before saying \"" + prefix + "\"";
    return false;
}

bool WireLink::Start(std::string& error)
{
    ::mkdir(m_env.at("TERVANE_LINK_DIR").c_str(), 0700);
    // The simulated device connects from 127.0.0.1: a loopback listener lets a device address
    // of this machine count as the device's.
    std::vector<std::string> args{"run",    "--listen", "127.0.0.1",      "--device", "127.0.0.1",
                                  "--port", "0",        "--keepalive-ms", "1000"};
    args.insert(args.end(), m_linkOptions.begin(), m_linkOptions.end());
    int pipe[2] = {-1, -1};
    // The password is written before the child exists, and the write end is closed so that the
    // reader meets the end of the data.
    if (!m_password.empty()) {
        // The read end is inherited under its own number.
        if (::pipe(pipe) != 0 || ::write(pipe[1], m_password.data(), m_password.size()) !=
                                     static_cast<ssize_t>(m_password.size())) {
            error = "no pipe for the password";
            return false;
        }
        ::close(pipe[1]);
        args.push_back("--password-fd");
        args.push_back(std::to_string(pipe[0]));
    }
    m_link = std::make_unique<ChildProcess>(m_bin + "/tervane-link", args, m_env);
    if (pipe[0] >= 0)
        ::close(pipe[0]);
    std::string line;
    if (!m_link->Started() || !m_link->ReadLine(line) || line.rfind("Listening on ", 0) != 0) {
        error = "the connection manager did not start: " + line;
        return false;
    }
    // "Listening on 127.0.0.1:PORT."
    m_port = line.substr(line.rfind(':') + 1);
    m_port.pop_back();
    return StartDevice(error) && Sync(true, error);
}

bool WireLink::StartDevice(std::string& error)
{
    std::map<std::string, std::string> env = m_env;
    // Faults override variables of the same name from m_env.
    for (const auto& [name, value] : m_faults)
        env[name] = value;
    std::vector<std::string> args{"serve", m_device, "--link", "127.0.0.1:" + m_port};
    args.insert(args.end(), m_options.begin(), m_options.end());
    // The remote-API version of the wire configuration, unless the test names one.
    const char* version = std::getenv("TERVANE_TEST_WIRE_RAPI");
    if (version && std::find(args.begin(), args.end(), "--rapi") == args.end()) {
        args.push_back("--rapi");
        args.push_back(version);
    }
    m_serve = std::make_unique<ChildProcess>(m_bin + "/tervane-devsim", args, env);
    if (!m_serve->Started()) {
        error = "the device did not start";
        return false;
    }
    return true;
}

void WireLink::AddClientEnvironment(std::map<std::string, std::string>& env) const
{
    env["TERVANE_RAPI_LIBRARY"] = m_bin + "/libtervane-rapi.so";
    env["TERVANE_LINK_DIR"] = m_env.at("TERVANE_LINK_DIR");
}

bool WireLink::UseFaults(const std::map<std::string, std::string>& faults, bool plugged,
                         std::string& error)
{
    // The same faults mean no restart, and then plugged is not looked at.
    if (faults == m_faults)
        return true;
    // Stored before the restart, because StartDevice reads them.
    m_faults = faults;
    return RestartDevice(m_options, plugged, error);
}

bool WireLink::RestartDevice(std::vector<std::string> options, bool plugged, std::string& error)
{
    m_options = std::move(options);
    m_serve->Signal(SIGTERM);
    m_serve->Wait();
    // The old device's "Disconnected" is consumed before the new one starts, so that the next
    // "Connected" is the new device's. If it was unplugged already, this wait returns at once.
    if (!Sync(false, error) || !StartDevice(error))
        return false;
    return Sync(plugged, error);
}

ProcessResult WireLink::StopManager()
{
    m_link->Signal(SIGTERM);
    ProcessResult result = m_link->Wait();
    // Leaves the destructor only the device to stop.
    m_link.reset();
    m_linked = false;
    return result;
}

bool WireLink::Sync(bool plugged, std::string& error)
{
    if (plugged == m_linked)
        return true;
    if (!AwaitLine(plugged ? "Connected" : "Disconnected", error))
        return false;
    m_linked = plugged;
    return true;
}

} // namespace tervane::integration
