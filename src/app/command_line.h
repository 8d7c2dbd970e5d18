// The words the program is started with. The desktop connection software, the user and the
// program itself pass them with a leading '/', '-' or any other character, in any letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tervane::app {

inline constexpr std::string_view kWordEnd = "end";
inline constexpr std::string_view kWordAutoExec = "autoexec";
inline constexpr std::string_view kWordReload = "reload";
inline constexpr std::string_view kWordRegister = "reg";
inline constexpr std::string_view kWordAutoStartOn = "autostart_on";
inline constexpr std::string_view kWordAutoEndOn = "autoend_on";
inline constexpr std::string_view kWordDecimal = "decimal";
inline constexpr std::string_view kWordEnglish = "res:enu";
inline constexpr std::string_view kWordJapanese = "res:jp";

// The one role a process plays, fixed before anything else happens.
enum class StartMode
{
    Normal,
    End,       // ask the running instance to end
    AutoStart, // started on connection: relaunch with "reload"
    Register,  // write the auto-start values, tell the running instance
};

// True when argument, less its first character, is word (ASCII letter case ignored); the
// language words also match bare ("res:jp").
bool MatchesWord(std::string_view argument, std::string_view word);

class CommandLine final
{
public:
    CommandLine() = default;
    // The arguments without the program's own name.
    explicit CommandLine(std::vector<std::string> arguments);
    static CommandLine FromMain(int argc, char** argv);

    const std::vector<std::string>& Arguments() const { return m_arguments; }
    bool Has(std::string_view word) const;

    // "end" wins over "autoexec", which wins over "reg".
    StartMode Mode() const;
    // The roles that only write values or pass a request on: they need no display.
    bool RunsWithoutWindows() const;

    // The first argument that, less its first character, reads as a non-zero integer; 0 when
    // none does.
    int WaitNumber() const;

    // The arguments for a relaunch of this process: its own arguments and one more word given
    // with a leading '/'.
    std::vector<std::string> RelaunchArguments(std::string_view addedWord) const;

private:
    std::vector<std::string> m_arguments;
};

} // namespace tervane::app
