#include "devsim/wire_serve.h"

#include "devsim/device_store.h"
#include "devsim/wire_device.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>

namespace tervane::devsim {

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int)
{
    g_stop = true;
}

const char* Lookup(const char* name)
{
    return std::getenv(name);
}

} // namespace

int RunServe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    WireDeviceOptions options;
    // Returns the exit code, so a branch can report the mistake and leave in one statement.
    auto usage = [&](const std::string& message) {
        err << "tervane-devsim serve: " << message << '\n'
            << "usage: tervane-devsim serve NAME [--link HOST:PORT] [--rapi 1|2]\n"
               "       [--fault KIND[@N]] [--slow-ms N] [--miss-keepalives] [--lock-file FILE]\n";
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // An option in last place has no value, so it skips the branches that need one and ends as
        // "unexpected".
        const bool hasValue = i + 1 < args.size();
        if (word == "--link" && hasValue) {
            if (!rapi::ParseAddress(args[++i], options.LinkHost, options.LinkPort))
                return usage("--link needs a numeric address and a port");
        } else if (word == "--rapi" && hasValue) {
            const std::string& v = args[++i];
            if (v != "1" && v != "2")
                return usage("--rapi is 1 or 2");
            options.Version = v == "1" ? rapi::RapiVersion::V1 : rapi::RapiVersion::V2;
        } else if (word == "--fault" && hasValue) {
            if (!ParseWireFault(args[++i], options.Faults))
                return usage("unknown fault " + args[i]);
        } else if (word == "--slow-ms" && hasValue) {
            // Text without digits parses as 0 and fails the range check together with negative
            // numbers.
            const long ms = std::strtol(args[++i].c_str(), nullptr, 10);
            if (ms <= 0 || ms > 600000)
                return usage("--slow-ms takes milliseconds");
            options.Faults.SlowMs = static_cast<uint32_t>(ms);
        } else if (word == "--miss-keepalives") {
            options.Faults.MissKeepAlives = true;
        } else if (word == "--lock-file" && hasValue) {
            // Only the first line counts; a file that cannot be opened and an empty first line are
            // refused alike.
            std::ifstream in(args[++i]);
            if (!std::getline(in, options.Faults.Password) || options.Faults.Password.empty())
                return usage("the lock file holds no password");
        } else if (options.Name.empty() && !word.empty() && word[0] != '-') {
            // The first plain word is the device name; a second one finds Name filled and is
            // reported as unexpected.
            options.Name = word;
        } else {
            return usage("unexpected " + word);
        }
    }
    if (options.Name.empty())
        return usage("a device name is needed");

    DeviceStore store(DefaultDevsimHome());
    DeviceConfig config;
    if (store.Find(options.Name, config) != StoreResult::Ok)
        return usage("no device " + options.Name);

    SimulatorSettings settings;
    settings.Home = store.Home();
    settings.Faults = FaultPlan::FromEnvironment(Lookup);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    // With SIGPIPE ignored, writing to a connection the peer has closed fails with an error
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    out << "Serving " << options.Name << " to " << options.LinkHost << ':' << options.LinkPort
        << " while it is connected.\n"
        << std::flush;
    WireDevice device(store, settings, options, out);
    device.Run(g_stop);
    return 0;
}

} // namespace tervane::devsim
