#include "app/desktop_shortcut.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tervane::app {

namespace {

// Characters the desktop entry format reserves in Exec arguments.
bool NeedsQuotes(const std::string& argument)
{
    if (argument.empty())
        return true;
    for (char c : argument)
        if (std::string_view(" \t\n\"'\\><~|&;$*?#()`=%").find(c) != std::string_view::npos)
            return true;
    return false;
}

} // namespace

std::string QuoteExecArgument(const std::string& argument)
{
    std::string quoted;
    for (char c : argument) {
        // A field code starts with '%'; a literal one is doubled, inside quotes as well.
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return NeedsQuotes(argument) ? "\"" + quoted + "\"" : quoted;
}

std::string EscapeDesktopValue(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string DesktopEntryText(const std::string& launcherPath, const std::string& deviceName,
                             const std::string& jobName)
{
    const std::string exec =
        QuoteExecArgument(launcherPath) + " " + QuoteExecArgument(deviceName + ":" + jobName);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           EscapeDesktopValue(jobName) +
           "\n"
           "Comment=\n"
           "Exec=" +
           EscapeDesktopValue(exec) +
           "\n"
           "Icon=tervane\n"
           "Terminal=true\n";
}

bool WriteDesktopShortcut(const std::string& path, const std::string& text)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path temporary = target;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::permissions(temporary,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace, error);
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace tervane::app
