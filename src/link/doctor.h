// tervane-link doctor: why a plugged-in device does not connect. Each check gives one line,
// "ok ..." or "FAIL ..." with what to do. The kernel's view comes from a sysfs folder and the
// rest from the system's tools, so tests hand in a fake sysfs and fake tools.
#pragma once

#include "link/program_runner.h"

#include <ostream>
#include <string>
#include <vector>

namespace tervane::link {

struct DoctorSetup
{
    std::string SysRoot = "/sys";
    std::string LinkDirectory; // the manager's state file and socket
    std::string LinkProgram;   // the tervane-link whose capability counts
    std::string Interface = "tervane0";
    std::string Address = "169.254.2.2";
    std::string Profile = "Tervane device link"; // the shipped NetworkManager profile
};

struct DoctorLine
{
    bool Ok = false;
    std::string Text;
};

class Doctor final
{
public:
    Doctor(DoctorSetup setup, ProgramRunner& tools);
    std::vector<DoctorLine> Check();

private:
    void Add(bool ok, std::string text);
    void CheckModules();
    void CheckUsb();
    void CheckInterface();
    void CheckNetworkManager();
    void CheckListeners();
    void CheckCapability();
    void CheckFirewall();
    void CheckManager();
    std::string LastManagerReport();

    DoctorSetup m_setup;
    ProgramRunner& m_tools;
    std::vector<DoctorLine> m_lines;
    std::vector<std::string> m_deviceInterfaces; // network interfaces of the RNDIS device
};

// Writes the lines; 0 when every check is ok, 1 otherwise.
int PrintDoctorReport(const std::vector<DoctorLine>& lines, std::ostream& out);

} // namespace tervane::link
