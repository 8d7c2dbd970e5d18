// A desktop shortcut that runs one job: a freedesktop desktop entry starting the job launcher
// (tervane-run) with the single argument DEVICE:JOB. Names come from the user and the device,
// so every character is quoted as the desktop entry format asks; none can add an argument or
// change the command.
#pragma once

#include <string>

namespace tervane::app {

inline constexpr const char* kLauncherName = "tervane-run";
inline constexpr const char* kShortcutSuffix = "desktop";

// One argument of the Exec key, quoted when it needs to be (before the key's own escaping).
std::string QuoteExecArgument(const std::string& argument);
// A text for a desktop entry value: backslash, newline, tab and carriage return escaped.
std::string EscapeDesktopValue(const std::string& text);

std::string DesktopEntryText(const std::string& launcherPath, const std::string& deviceName,
                             const std::string& jobName);

// Writes the entry beside path under a temporary name and puts it in place, so that a failure
// leaves an existing file as it was. Executable for its owner, as desktops ask of launchers.
bool WriteDesktopShortcut(const std::string& path, const std::string& text);

} // namespace tervane::app
