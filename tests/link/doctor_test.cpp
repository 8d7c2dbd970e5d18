// tervane-link doctor, one row per finding: a fake sysfs and fake tools set the scene, and the
// report holds the line about it, ok or FAIL, with what to do.
#include "fake_system.h"
#include "link/doctor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace tervane::link::testing {
namespace {

using ::testing::HasSubstr;

// One row of ss output in which tervane-link itself holds port 990 on the link address. The cases
// about port 990 and the healthy scene share it.
constexpr const char* kOurListener = "LISTEN 0      16       169.254.2.2:990      0.0.0.0:*    "
                                     "users:((\"tervane-link\",pid=4242,fd=5))\n";

// A row sets up a scene, names a part of the one report line it is about and says whether that
// line is ok. The rest of the report is not judged, so a scene needs only what its own finding
// depends on.
struct DoctorCase
{
    const char* Name;
    // Starts from an empty FakeSystem: a module, interface or tool it does not add is absent,
    // which is itself the scene of cases such as RndisModuleMissing.
    std::function<void(FakeSystem&)> Scene;
    bool Ok;
    const char* Says; // a part of the line about the finding
};

// Makes gtest name the row in a failure instead of dumping its bytes.
void PrintTo(const DoctorCase& row, std::ostream* out)
{
    *out << row.Name;
}

class DoctorTest : public ::testing::TestWithParam<DoctorCase>
{
protected:
    // Call it after the scene is set: the doctor reads the fake folders as they are at that
    // moment.
    std::vector<DoctorLine> Check()
    {
        // The runner gets only the folder of fake tools, so the result does not depend on which
        // ip, nmcli or nft the machine has.
        SearchPathRunner tools({m_system.Tools()});
        DoctorSetup setup;
        setup.SysRoot = m_system.Sys();
        setup.LinkDirectory = m_system.LinkDirectory();
        // Only a path for the doctor to ask about and repeat in its advice; the capability cases
        // expect it in the text.
        setup.LinkProgram = "/usr/bin/tervane-link";
        return Doctor(setup, tools).Check();
    }

    // gtest builds a new fixture object for each row, so no scene sees another's leavings.
    FakeSystem m_system;
};

TEST_P(DoctorTest, ReportsTheFinding)
{
    GetParam().Scene(m_system);
    // Must outlive found, which points into it.
    const std::vector<DoctorLine> lines = Check();
    std::string report;
    const DoctorLine* found = nullptr;
    for (const DoctorLine& line : lines) {
        report += (line.Ok ? "ok " : "FAIL ") + line.Text + "\n";
        // The first matching line wins, but the loop goes on so that a failure message shows the
        // whole report.
        if (!found && line.Text.find(GetParam().Says) != std::string::npos)
            found = &line;
    }
    ASSERT_NE(found, nullptr) << report;
    EXPECT_EQ(found->Ok, GetParam().Ok) << report;
}

// The return value is the exit code of the command: 1 as soon as one line failed, even next to
// lines that are ok, and 0 otherwise.
TEST(DoctorReportTest, EachLineIsOkOrFailAndAnyFailureFailsTheCommand)
{
    std::ostringstream out;
    EXPECT_EQ(PrintDoctorReport({{true, "fine"}, {false, "broken: fix it"}}, out), 1);
    EXPECT_EQ(out.str(), "ok fine\nFAIL broken: fix it\n");
    std::ostringstream good;
    EXPECT_EQ(PrintDoctorReport({{true, "fine"}}, good), 0);
}

// The one test that judges the whole report: every check has to find its part of the scene in
// order, because a single FAIL line would make the result 1. A new check in the doctor needs its
// healthy answer added here.
TEST(DoctorReportTest, AHealthyLinkGivesOnlyOkLines)
{
    FakeSystem system;
    system.Module("rndis_host");
    // The arguments are the USB class, subclass and protocol, then the driver and the interface it
    // created.
    system.Usb("ef/01/01", "rndis_host", "tervane0");
    system.NetInterface("tervane0");
    system.Tool("ip", "5: tervane0    inet 169.254.2.2/24 brd 169.254.2.255 scope global\n");
    // The loopback row comes first, so the doctor has to pick the row of tervane0 and not simply
    // the first.
    system.Tool("nmcli", "lo:unmanaged:\ntervane0:connected:Tervane device link\n");
    system.Tool("ss", kOurListener);
    system.Tool("getcap", "/usr/bin/tervane-link cap_net_bind_service=ep\n");
    // The input chain accepts by default and holds no rules, so nothing can block the two ports.
    system.Tool("nft", "table inet filter {\n\tchain input {\n\t\ttype filter hook input "
                       "priority filter; policy accept;\n\t}\n}\n");
    rapi::LinkState state;
    state.Connected = true;
    state.DeviceName = "pda";
    state.OsMajor = 5;
    state.OsMinor = 2;
    // Publishes the state as a running manager would, so the fields have to be filled in before
    // this call.
    system.Manager(state);
    SearchPathRunner tools({system.Tools()});
    DoctorSetup setup;
    setup.SysRoot = system.Sys();
    setup.LinkDirectory = system.LinkDirectory();
    setup.LinkProgram = "/usr/bin/tervane-link";
    std::ostringstream out;
    EXPECT_EQ(PrintDoctorReport(Doctor(setup, tools).Check(), out), 0) << out.str();
    EXPECT_THAT(out.str(), HasSubstr("ok the manager is connected to pda (Windows CE 5.2)"));
}

// Leaves the system version unset, so the cases using it expect the text only up to the device's
// name.
rapi::LinkState Connected(bool locked)
{
    rapi::LinkState state;
    state.Connected = true;
    state.Locked = locked;
    state.DeviceName = "pda";
    return state;
}

// Left open on purpose: each case appends its own rules and then the two closing braces. It is a
// std::string so that the cases can join literals to it with +.
const std::string kInputDrops = "table inet filter {\n"
                                "\tchain input {\n"
                                "\t\ttype filter hook input priority filter; policy drop;\n"
                                "\t\tct state established,related accept\n";

// Grouped by the part of the system they disturb. Several rows differ from their neighbour in one
// detail only, and that detail is what turns the line from ok to FAIL or changes the advice.
INSTANTIATE_TEST_SUITE_P(
    Findings, DoctorTest,
    ::testing::Values(
        // Kernel modules.
        DoctorCase{"RndisModuleLoaded", [](FakeSystem& s) { s.Module("rndis_host"); }, true,
                   "the rndis_host module is loaded"},
        DoctorCase{"RndisModuleMissing", [](FakeSystem&) {}, false, "sudo modprobe rndis_host"},
        // The USB device and its driver.
        DoctorCase{"SyncModeDeviceOnRndis",
                   [](FakeSystem& s) { s.Usb("ef/01/01", "rndis_host", "tervane0"); }, true,
                   "a device in sync mode is on USB: Pocket PC (1-1:1.0)"},
        DoctorCase{"IpaqGrabsTheRndisDevice", [](FakeSystem& s) { s.Usb("ef/01/01", "ipaq"); },
                   false, "the ipaq driver holds Pocket PC (1-1:1.0)"},
        DoctorCase{"NoDriverForTheRndisDevice", [](FakeSystem& s) { s.Usb("ef/01/01", ""); }, false,
                   "no driver holds Pocket PC"},
        DoctorCase{"InternetSharingInsteadOfSync",
                   [](FakeSystem& s) { s.Usb("e0/01/03", "rndis_host", "usb0"); }, false,
                   "shares its internet connection instead of syncing"},
        DoctorCase{"OlderDeviceOnUsbSerialWithoutPpp",
                   [](FakeSystem& s) { s.Usb("ff/00/00", "ipaq"); }, false,
                   "sudo modprobe ppp_async"},
        DoctorCase{"OlderDeviceOnUsbSerialIsNotReached",
                   [](FakeSystem& s) {
                       // The same device as in the row before, now with ppp_async loaded: the
                       // advice to load the module gives way to the statement that such devices
                       // are not reached, still a FAIL.
                       s.Usb("ff/00/00", "ipaq");
                       s.Module("ppp_async");
                   },
                   false, "this version cannot reach such devices yet"},
        DoctorCase{"NoDevice", [](FakeSystem&) {}, false,
                   "no Windows CE device in sync mode is on USB"},
        // The interface and its address.
        DoctorCase{"InterfaceNotRenamed",
                   [](FakeSystem& s) {
                       // The driver is the right one, but the interface kept the name usb0; the
                       // line has to give both the found and the expected name.
                       s.Usb("ef/01/01", "rndis_host", "usb0");
                       s.NetInterface("usb0");
                   },
                   false, "the device's interface is usb0, not tervane0"},
        DoctorCase{"InterfaceWithTheLinkAddress",
                   [](FakeSystem& s) {
                       // No USB device is set up: the address check goes by the interface alone.
                       s.NetInterface("tervane0");
                       s.Tool("ip", "5: tervane0    inet 169.254.2.2/24 scope global\n");
                   },
                   true, "tervane0 has the address 169.254.2.2"},
        DoctorCase{"InterfaceWithoutAddress",
                   [](FakeSystem& s) {
                       s.NetInterface("tervane0");
                       // The tool is there and answers with nothing, which means no address; that
                       // is different from the tool being absent.
                       s.Tool("ip", "");
                   },
                   false, "tervane0 has no IPv4 address"},
        DoctorCase{"InterfaceWithAnotherAddress",
                   [](FakeSystem& s) {
                       s.NetInterface("tervane0");
                       s.Tool("ip", "5: tervane0    inet 169.254.7.7/16 scope link\n");
                   },
                   false, "tervane0 has 169.254.7.7/16 only"},
        // NetworkManager.
        DoctorCase{"NoNetworkManager", [](FakeSystem& s) { s.NetInterface("tervane0"); }, true,
                   "NetworkManager is not installed"},
        DoctorCase{"NetworkManagerNotRunning",
                   [](FakeSystem& s) {
                       s.NetInterface("tervane0");
                       // The third argument is the exit code; nmcli uses 8 for NetworkManager not
                       // running. That is ok, as nothing then competes for the interface.
                       s.Tool("nmcli", "", 8);
                   },
                   true, "NetworkManager is not running"},
        DoctorCase{"NetworkManagerUsesTheShippedProfile",
                   [](FakeSystem& s) {
                       s.NetInterface("tervane0");
                       // The fields are device, state and profile, separated by colons.
                       s.Tool("nmcli", "tervane0:connected:Tervane device link\n");
                   },
                   true, "manages tervane0 with the profile \"Tervane device link\""},
        DoctorCase{"NetworkManagerUsesAnotherProfile",
                   [](FakeSystem& s) {
                       s.NetInterface("tervane0");
                       // Connected alone does not pass: the profile's name decides, and it is
                       // repeated in the command that removes it.
                       s.Tool("nmcli", "tervane0:connected:Wired connection 1\n");
                   },
                   false, "nmcli connection delete \"Wired connection 1\""},
        DoctorCase{"NetworkManagerHasNotSetItUp",
                   [](FakeSystem& s) {
                       s.NetInterface("tervane0");
                       // The profile field is empty, so the line reports the state in its place.
                       s.Tool("nmcli", "tervane0:disconnected:\n");
                   },
                   false, "NetworkManager has not set tervane0 up (disconnected)"},
        DoctorCase{"NetworkManagerLeavesItAlone",
                   [](FakeSystem& s) {
                       s.NetInterface("tervane0");
                       // Also without a profile, but unmanaged is ok where disconnected is not.
                       s.Tool("nmcli", "tervane0:unmanaged:\n");
                   },
                   true, "NetworkManager leaves tervane0 alone"},
        // Who listens on the two ports.
        DoctorCase{"ManagerListensOn990", [](FakeSystem& s) { s.Tool("ss", kOurListener); }, true,
                   "tervane-link listens on port 990 (169.254.2.2)"},
        DoctorCase{"NobodyListensOn990", [](FakeSystem& s) { s.Tool("ss", ""); }, false,
                   "nothing listens on port 990"},
        DoctorCase{"AnotherProgramHolds5679",
                   [](FakeSystem& s) {
                       // The manager's own row stays in place, so the finding is about port 5679
                       // alone and must name the program from its own row.
                       s.Tool("ss", std::string(kOurListener) + "LISTEN 0 5 0.0.0.0:5679 0.0.0.0:* "
                                                                "users:((\"dccm\",pid=77,fd=3))\n");
                   },
                   false, "port 5679 is taken by dccm (0.0.0.0)"},
        // The port capability.
        DoctorCase{"CapabilitySet",
                   [](FakeSystem& s) {
                       // The output has the path first and the capability after it; an empty
                       // answer, as in the next row, means that it is not set.
                       s.Tool("getcap", "/usr/bin/tervane-link cap_net_bind_service=ep\n");
                   },
                   true, "may listen on port 990 (cap_net_bind_service)"},
        DoctorCase{"CapabilityMissing", [](FakeSystem& s) { s.Tool("getcap", ""); }, false,
                   "sudo setcap cap_net_bind_service=+ep /usr/bin/tervane-link"},
        // The firewall.
        DoctorCase{"NoFirewall", [](FakeSystem&) {}, true, "no nftables firewall is installed"},
        DoctorCase{"FirewallUnreadableWithoutRoot", [](FakeSystem& s) { s.Tool("nft", "", 1); },
                   true, "the firewall was not read (nft needs root)"},
        DoctorCase{
            "FirewallDrops990",
            [](FakeSystem& s) { s.Tool("nft", kInputDrops + "\t\ttcp dport 990 drop\n\t}\n}\n"); },
            false, "the firewall blocks port 990 (tcp dport 990 drop)"},
        DoctorCase{"FirewallRejects5679InASet",
                   [](FakeSystem& s) {
                       // The port stands in a set beside 22, so looking for "dport 5679" would
                       // miss it. The chain has no policy line, which leaves the rule as the only
                       // reason to block.
                       s.Tool("nft", "table inet filter {\n\tchain input {\n"
                                     "\t\ttcp dport { 22, 5679 } reject\n\t}\n}\n");
                   },
                   false, "the firewall blocks port 5679"},
        DoctorCase{"FirewallDropsByDefault",
                   [](FakeSystem& s) { s.Tool("nft", kInputDrops + "\t}\n}\n"); }, false,
                   "the input chain input drops by default"},
        DoctorCase{"FirewallDropsByDefaultButAcceptsTheDevice",
                   [](FakeSystem& s) {
                       // The same dropping policy as in the row before, but the accept rule for
                       // the device's interface is enough to make it ok.
                       s.Tool("nft", kInputDrops + "\t\tiifname \"tervane0\" accept\n\t}\n}\n");
                   },
                   true, "no firewall rule blocks ports 990 and 5679"},
        // The manager's state.
        DoctorCase{"ManagerNotRunning", [](FakeSystem&) {}, false,
                   "the connection manager is not running"},
        DoctorCase{"ManagerConnected", [](FakeSystem& s) { s.Manager(Connected(false)); }, true,
                   "the manager is connected to pda"},
        DoctorCase{"ManagerLockedWithoutPassword",
                   [](FakeSystem& s) { s.Manager(Connected(true)); }, false,
                   "which is locked: store its password with \"tervane-link password pda\""},
        DoctorCase{"ManagerLockedWithAWrongPassword",
                   [](FakeSystem& s) {
                       s.Manager(Connected(true));
                       // The refusal is neither the first nor the last line, so the doctor has to
                       // look for it and not just quote the end of the journal.
                       s.Tool("journalctl", "Listening on 169.254.2.2:990.\n"
                                            "The device pda refused the stored password.\n"
                                            "Connected pda (locked).\n");
                   },
                   false, "which is locked: The device pda refused the stored password."},
        DoctorCase{"ManagerRunsWithoutDevice",
                   [](FakeSystem& s) {
                       // A default state means that the manager runs with no device connected,
                       // unlike no state at all, which reads as not running. The journal's last
                       // words are then quoted as a hint.
                       s.Manager(rapi::LinkState{});
                       s.Tool("journalctl", "tervane-link: a device broke off the handshake.\n");
                   },
                   false,
                   "no device is connected; it last said: tervane-link: a device broke off "
                   "the handshake."}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace tervane::link::testing
