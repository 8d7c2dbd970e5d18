/*
 * Looks for the reason a device does not connect, from the kernel's module and USB state up to the
 * running manager. Check empties the results and runs the checks in a fixed order, and each
 * appends its findings through Add. CheckUsb must come before CheckInterface, because it leaves
 * the device's network interface names in m_deviceInterfaces for the message about a missing
 * interface. A tool that is absent or fails becomes a line of the report and does not stop the
 * later checks. PrintDoctorReport turns the collected lines into text and an exit code.
 */
#include "link/doctor.h"

#include "link/firewall_rules.h"
#include "link/usb_interfaces.h"
#include "wire/link_state.h"

#include <filesystem>
#include <sstream>
#include <system_error>

namespace tervane::link {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSyncClass = "ef/01/01";    // RNDIS of a device in sync mode
constexpr const char* kSharingClass = "e0/01/03"; // RNDIS of a device sharing its internet
constexpr int kPorts[] = {990, 5679};

// The error_code overload does not throw on a file system error; a path that cannot be examined
// counts as absent.
bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string Describe(const UsbInterface& usb)
{
    return (usb.Product.empty() ? std::string("a device") : usb.Product) + " (" + usb.Name + ")";
}

// A newline at the end adds no empty last line, and empty text gives no lines, so callers' loops
// simply do not run.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// nmcli -t writes fields separated by ':' and escapes a ':' in a value with '\'.
std::vector<std::string> TerseFields(const std::string& line)
{
    // Starts with one empty field, so the result is never empty: "tervane0:connected:Office" gives
    // three fields, and "a\:b" gives the single field "a:b".
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The escaped character is taken as it is and skipped by the ++i. A backslash at the very
        // end has nothing to escape and is kept.
        if (line[i] == '\\' && i + 1 < line.size())
            fields.back() += line[++i];
        else if (line[i] == ':')
            fields.emplace_back();
        else
            fields.back() += line[i];
    }
    return fields;
}

struct Listener
{
    std::string Address;
    std::string Program; // empty when ss could not tell (another user's process)
};

// Lines of "ss -H -ltnp": state, queues, local address:port, peer, users:(("name",pid=..)).
std::vector<Listener> ListenersOn(const std::string& ssOutput, int port)
{
    std::vector<Listener> found;
    // The colon belongs to the suffix, so that port 990 does not match a local address ending in
    // ":5990".
    const std::string suffix = ":" + std::to_string(port);
    for (const std::string& line : Lines(ssOutput)) {
        std::istringstream words(line);
        std::string state, received, sent, local;
        if (!(words >> state >> received >> sent >> local))
            continue;
        // The length test comes first: it keeps the subtraction below from wrapping around and
        // drops a word with nothing before the port.
        if (local.size() <= suffix.size() ||
            local.compare(local.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        Listener listener{local.substr(0, local.size() - suffix.size()), {}};
        const auto users = line.find("users:((\"");
        if (users != std::string::npos) {
            // The searched text is 9 characters long, so start is the first letter of the name,
            // which runs to the next quote. Only the first process of a shared socket is taken.
            const auto start = users + 9;
            listener.Program = line.substr(start, line.find('"', start) - start);
        }
        found.push_back(listener);
    }
    return found;
}

} // namespace

// Keeps a reference to tools, which must outlive this object; the setup is its own copy.
Doctor::Doctor(DoctorSetup setup, ProgramRunner& tools) : m_setup(std::move(setup)), m_tools(tools)
{
}

void Doctor::Add(bool ok, std::string text)
{
    m_lines.push_back({ok, std::move(text)});
}

// Can be called again on the same object: both members filled by the checks are cleared first, so
// nothing from an earlier run shows up in the new report.
std::vector<DoctorLine> Doctor::Check()
{
    m_lines.clear();
    m_deviceInterfaces.clear();
    CheckModules();
    CheckUsb();
    CheckInterface();
    CheckListeners();
    CheckCapability();
    CheckFirewall();
    CheckManager();
    return m_lines;
}

void Doctor::CheckModules()
{
    if (Exists(fs::path(m_setup.SysRoot) / "module/rndis_host"))
        Add(true, "the rndis_host module is loaded");
    else
        Add(false, "the rndis_host module is not loaded: run \"sudo modprobe rndis_host\"");
}

// Goes through the interfaces up to three times, from the best match to the weakest: sync class,
// sharing class, then the ipaq driver. The first match in that order settles the result, so a
// sharing device is reported only when no interface has the sync class.
void Doctor::CheckUsb()
{
    const std::vector<UsbInterface> interfaces = ReadUsbInterfaces(m_setup.SysRoot);
    for (const UsbInterface& usb : interfaces) {
        if (usb.Class != kSyncClass)
            continue;
        // Kept whichever driver holds the device; CheckInterface uses it to tell a wrongly named
        // interface from one that does not exist.
        m_deviceInterfaces = usb.NetInterfaces;
        if (usb.Driver == "rndis_host")
            Add(true, "a device in sync mode is on USB: " + Describe(usb) +
                          ", held by the rndis_host driver");
        else if (usb.Driver == "ipaq")
            Add(false, "the ipaq driver holds " + Describe(usb) +
                           ", a device that speaks RNDIS: unplug it, run \"sudo modprobe -r "
                           "ipaq\", add \"blacklist ipaq\" to /etc/modprobe.d/tervane.conf "
                           "and plug it in again");
        else if (usb.Driver.empty())
            Add(false, "no driver holds " + Describe(usb) +
                           ": run \"sudo modprobe rndis_host\" and plug the device in again");
        else
            Add(false, "the " + usb.Driver + " driver holds " + Describe(usb) +
                           " instead of rndis_host: unbind it or unload " + usb.Driver);
        return;
    }
    for (const UsbInterface& usb : interfaces) {
        if (usb.Class == kSharingClass) {
            Add(false, Describe(usb) +
                           " shares its internet connection instead of syncing: turn internet "
                           "sharing off on the device and connect it for sync");
            return;
        }
    }
    // Reached only when no interface has the sync or sharing class, so ipaq here means a device on
    // USB serial and not the RNDIS device held by the wrong driver above.
    for (const UsbInterface& usb : interfaces) {
        if (usb.Driver != "ipaq")
            continue;
        const bool ppp = Exists(fs::path(m_setup.SysRoot) / "module/ppp_async") ||
                         Exists(fs::path(m_setup.SysRoot) / "module/ppp_generic");
        // Adds a line of its own, good or bad; the line after it fails in both cases, so such a
        // device always makes the report fail.
        Add(ppp, ppp ? "the ppp module is loaded for the older device on ipaq"
                     : "the ppp module is not loaded: run \"sudo modprobe ppp_async\"");
        Add(false, "an older device is on USB serial (ipaq driver): " + Describe(usb) +
                       "; this version cannot reach such devices yet");
        return;
    }
    Add(false, "no Windows CE device in sync mode is on USB (class ef/01/01): plug it in, "
               "unlock it and let it connect for sync");
}

void Doctor::CheckInterface()
{
    const std::string& name = m_setup.Interface;
    // The kernel lists each network interface by name under class/net, so its presence there shows
    // that it exists, whether or not it is up or has an address.
    if (!Exists(fs::path(m_setup.SysRoot) / "class/net" / name)) {
        // With a name known from CheckUsb the driver did create an interface, only under another
        // name; without one there is nothing to rename, and the advice differs.
        if (!m_deviceInterfaces.empty())
            Add(false, "the device's interface is " + m_deviceInterfaces.front() + ", not " + name +
                           ": the udev rule 85-tervane-rndis.rules is missing; reinstall "
                           "tervane-link and plug the device in again");
        else
            Add(false, "there is no interface " + name +
                           " (it appears when a device in sync "
                           "mode is plugged in)");
        // Without the interface neither its address nor its NetworkManager state can be asked for,
        // so both checks are skipped.
        return;
    }
    Add(true, "the device's interface " + name + " exists");
    const ProgramOutput ip = m_tools.Run({"ip", "-o", "-4", "addr", "show", "dev", name});
    if (!ip.Found) {
        Add(false, "ip is not installed (iproute2): the address of " + name + " is unknown");
    } else {
        std::string seen;
        bool right = false;
        for (const std::string& line : Lines(ip.Out)) {
            std::istringstream words(line);
            for (std::string word; words >> word;) {
                if (word == "inet" && words >> word) {
                    seen += (seen.empty() ? "" : ", ") + word;
                    right = right || word.rfind(m_setup.Address + "/", 0) == 0;
                }
            }
        }
        if (right)
            Add(true, name + " has the address " + m_setup.Address);
        else
            Add(false, name + (seen.empty() ? " has no IPv4 address" : " has " + seen + " only") +
                           ": it needs " + m_setup.Address +
                           "/24 (NetworkManager: nmcli connection up " + Quoted(m_setup.Profile) +
                           "; systemd-networkd: networkctl reload)");
    }
    CheckNetworkManager();
}

// Runs only once the interface exists. NetworkManager being absent, stopped or not in charge of
// the interface is no failure, as CheckInterface has already judged the address itself.
void Doctor::CheckNetworkManager()
{
    const std::string& name = m_setup.Interface;
    const ProgramOutput nm =
        m_tools.Run({"nmcli", "-t", "-f", "DEVICE,STATE,CONNECTION", "device"});
    if (!nm.Found) {
        Add(true, "NetworkManager is not installed");
        return;
    }
    if (nm.ExitCode != 0) {
        Add(true, "NetworkManager is not running");
        return;
    }
    for (const std::string& line : Lines(nm.Out)) {
        const std::vector<std::string> fields = TerseFields(line);
        // The fields come in the order asked for with -f: device, state, connection. The size test
        // must come before fields[1] and fields[2] are read.
        if (fields.size() < 3 || fields[0] != name)
            continue;
        const std::string& state = fields[1];
        const std::string& profile = fields[2];
        if (state == "unmanaged")
            Add(true, "NetworkManager leaves " + name + " alone (unmanaged)");
        else if (state == "connected" && profile == m_setup.Profile)
            Add(true, "NetworkManager manages " + name + " with the profile " + Quoted(profile));
        else if (state == "connected")
            Add(false, "NetworkManager runs " + name + " with the profile " + Quoted(profile) +
                           " instead of " + Quoted(m_setup.Profile) +
                           ": remove it (nmcli connection delete " + Quoted(profile) + ")");
        else
            Add(false, "NetworkManager has not set " + name + " up (" + state +
                           "): run nmcli connection up " + Quoted(m_setup.Profile));
        return;
    }
    Add(true, "NetworkManager does not manage " + name);
}

void Doctor::CheckListeners()
{
    const ProgramOutput ss = m_tools.Run({"ss", "-H", "-ltnp"});
    if (!ss.Found || ss.ExitCode != 0) {
        Add(false, "ss (iproute2) did not run: who listens on ports 990 and 5679 is unknown");
        return;
    }
    for (const int port : kPorts) {
        const std::string what = "port " + std::to_string(port);
        const std::vector<Listener> listeners = ListenersOn(ss.Out, port);
        if (listeners.empty()) {
            // The ports differ when nobody listens: 990 is the one the manager must hold, so
            // silence there is a failure, while a free 5679 is fine.
            if (port == 990)
                Add(false, "nothing listens on " + what +
                               ": the connection manager is not running or could not listen");
            else
                Add(true, "nothing else listens on " + what + " (older devices' port)");
            continue;
        }
        const Listener& first = listeners.front();
        if (first.Program == "tervane-link")
            Add(true, "tervane-link listens on " + what + " (" + first.Address + ")");
        else
            Add(false, what + " is taken by " +
                           (first.Program.empty() ? std::string("another user's program")
                                                  : first.Program) +
                           " (" + first.Address + "): stop it, the device connects there");
    }
}

void Doctor::CheckCapability()
{
    const ProgramOutput getcap = m_tools.Run({"getcap", m_setup.LinkProgram});
    if (!getcap.Found) {
        Add(false, "getcap is not installed (libcap2-bin): whether tervane-link may use port "
                   "990 is unknown");
        return;
    }
    // getcap prints nothing for a file without capabilities, so searching the output covers that
    // case too.
    if (getcap.Out.find("cap_net_bind_service") != std::string::npos)
        Add(true, "tervane-link may listen on port 990 (cap_net_bind_service)");
    else
        Add(false, m_setup.LinkProgram +
                       " lacks cap_net_bind_service and cannot listen on port 990: run \"sudo "
                       "setcap cap_net_bind_service=+ep " +
                       m_setup.LinkProgram + "\"");
}

void Doctor::CheckFirewall()
{
    const ProgramOutput nft = m_tools.Run({"nft", "list", "ruleset"});
    if (!nft.Found) {
        Add(true, "no nftables firewall is installed");
        return;
    }
    // Counts as ok, so that a run without root does not fail merely because the ruleset could not
    // be read.
    if (nft.ExitCode != 0) {
        Add(true, "the firewall was not read (nft needs root): \"sudo tervane-link doctor\" "
                  "checks it");
        return;
    }
    for (const int port : kPorts) {
        const std::string rule = FindBlockingRule(nft.Out, port, m_setup.Interface);
        if (!rule.empty()) {
            Add(false, "the firewall blocks port " + std::to_string(port) + " (" + rule +
                           "): accept TCP ports 990 and 5679 on " + m_setup.Interface);
            // Stops at the first blocked port, since the advice in the line already names both
            // ports.
            return;
        }
    }
    Add(true, "no firewall rule blocks ports 990 and 5679");
}

// Finds the newest line among the last 200 of the manager's journal that holds one of the marks.
// Each later match overwrites the earlier one; with no match or no output the result is empty, and
// callers then leave the addition out or give their own advice.
std::string Doctor::LastManagerReport()
{
    const ProgramOutput journal = m_tools.Run(
        {"journalctl", "--user", "-u", "tervane-link", "-o", "cat", "-n", "200", "--no-pager"});
    std::string last;
    for (const std::string& line : Lines(journal.Out)) {
        for (const char* mark : {"refused", "no password is stored", "own screen", "broke off",
                                 "does not read", "cannot"}) {
            if (line.find(mark) != std::string::npos) {
                last = line;
                break;
            }
        }
    }
    return last;
}

void Doctor::CheckManager()
{
    rapi::LinkState state;
    // The socket is looked for first, so a state file without a socket beside it counts as no
    // running manager and is not read.
    if (!Exists(rapi::LinkSocketPath(m_setup.LinkDirectory)) ||
        !rapi::ReadLinkState(m_setup.LinkDirectory, state)) {
        const std::string report = LastManagerReport();
        Add(false, "the connection manager is not running: \"systemctl --user start "
                   "tervane-link\" (the udev rule starts it when a device is plugged in)" +
                       (report.empty() ? std::string() : "; it last said: " + report));
        return;
    }
    // From here on the manager runs and its state was read; what remains is no device, an unlocked
    // device or a locked one.
    if (!state.Connected) {
        const std::string report = LastManagerReport();
        Add(false, "the connection manager runs but no device is connected" +
                       (report.empty() ? std::string() : "; it last said: " + report));
        return;
    }
    const std::string device = "the manager is connected to " + state.DeviceName;
    if (!state.Locked) {
        Add(true, device + " (Windows CE " + std::to_string(state.OsMajor) + "." +
                      std::to_string(state.OsMinor) + ")");
        return;
    }
    // For a locked device the manager's own last complaint is preferred, and the advice to store a
    // password is given only when the journal holds none.
    const std::string report = LastManagerReport();
    Add(false, device + ", which is locked: " +
                   (report.empty() ? "store its password with \"tervane-link password " +
                                         state.DeviceName + "\""
                                   : report));
}

int PrintDoctorReport(const std::vector<DoctorLine>& lines, std::ostream& out)
{
    int code = 0;
    // A failed line sets the code but does not end the loop, so the report is complete. An empty
    // list gives 0.
    for (const DoctorLine& line : lines) {
        out << (line.Ok ? "ok " : "FAIL ") << line.Text << '\n';
        if (!line.Ok)
            code = 1;
    }
    return code;
}

} // namespace tervane::link
