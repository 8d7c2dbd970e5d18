#include "app/program_usage.h"

#include "common/program_version.h"

#include <algorithm>

namespace tervane::app {

namespace {

constexpr const char* kHelp =
    "usage: tervane [/end | /autoexec [/N] | /reg [/autostart_on] [/autoend_on] [/N]]\n"
    "               [/res:enu | /res:jp]\n"
    "       tervane --help | --version\n"
    "\n"
    "Keeps folders of the PC in step with folders of a Windows CE handheld device. Without\n"
    "words it opens the window (or shows the running one). A word may start with any\n"
    "character ('/' or '-') and its letter case does not matter.\n"
    "\n"
    "  end           ask the running program to end\n"
    "  autoexec      start as the device connects (N: wait N seconds first)\n"
    "  reg           register the start and end with the device's connection\n"
    "  res:enu       English windows and messages\n"
    "  res:jp        Japanese windows and messages\n"
    "\n"
    "See tervane(1), tervane-run(1) for runs without the window, and tervane-link(1).\n";

bool Has(const std::vector<std::string>& arguments, const char* option)
{
    return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

} // namespace

std::string UsageAnswer(const std::vector<std::string>& arguments)
{
    if (Has(arguments, "--help"))
        return kHelp;
    if (Has(arguments, "--version"))
        return common::VersionText("tervane");
    return {};
}

} // namespace tervane::app
