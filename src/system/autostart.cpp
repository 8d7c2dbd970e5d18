/*
 * AutoRegister turns the options into command texts and stores them under the two keys, while
 * Check reads the same values back and works out which options they stand for. Both sides depend
 * on one text format: a quoted program path followed by words that start with a slash. A change to
 * ConnectCommand or DisconnectCommand therefore needs a matching change in the word search of
 * Check.
 */
#include "system/autostart.h"

#include "system/registry.h"

#include <cctype>
#include <utility>
#include <vector>

namespace tervane::system {

namespace {

std::string Quoted(const std::string& programPath)
{
    return "\"" + programPath + "\"";
}

// A path that cannot stand between two quotation marks unambiguously is never written.
bool IsQuotablePath(const std::string& path)
{
    if (path.empty())
        return false;
    for (char ch : path) {
        // The unsigned value matters: where char is signed, the bytes of non-ASCII letters would
        // be negative and be rejected as control characters.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// Whole words are compared with ASCII case ignored in the C locale, so "/END" matches "/end" but
// "/1" does not match "/15".
bool SameWord(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The words after the quoted program path; paths hold slashes here, so they must not take part
// when the arguments are looked for.
std::vector<std::string> ArgumentWords(const std::string& command)
{
    // For "/opt/end/app" in quotation marks followed by /autoexec /15, the words are /autoexec and
    // /15; the /end inside the path is not seen. A text that does not start with a quotation mark
    // is split as a whole.
    std::string rest = command;
    if (!rest.empty() && rest.front() == '"') {
        const size_t close = rest.find('"', 1);
        // Without a closing quotation mark there is no telling where the path stops, so no
        // arguments are reported.
        rest = close == std::string::npos ? std::string() : rest.substr(close + 1);
    }
    std::vector<std::string> words;
    std::string word;
    for (char c : rest) {
        if (c == ' ' || c == '\t') {
            // Several blanks in a row give no empty words.
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to push it inside the loop.
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool HasWord(const std::string& command, const std::string& wanted)
{
    for (const std::string& word : ArgumentWords(command)) {
        if (SameWord(word, wanted))
            return true;
    }
    return false;
}

bool RewriteValue(Registry& registry, const char* key, bool wanted, const std::string& text)
{
    // The key is created even when the value is only to be removed, because Check takes a missing
    // key as disagreement.
    if (registry.CreateKey(RegistryRoot::LocalMachine, key) != RegistryResult::Ok)
        return false;
    const RegistryResult deleted =
        registry.DeleteValue(RegistryRoot::LocalMachine, key, kAutoExecValueName);
    // A value that was not there is as good as deleted; any other result stops before the write.
    if (deleted != RegistryResult::Ok && deleted != RegistryResult::NotFound)
        return false;
    if (!wanted)
        return true;
    return registry.WriteString(RegistryRoot::LocalMachine, key, kAutoExecValueName, text) ==
           RegistryResult::Ok;
}

} // namespace

std::string ConnectCommand(const std::string& programPath, int waitSec)
{
    // A wait of 15 gives the quoted path followed by /autoexec /15.
    std::string text = Quoted(programPath) + " /autoexec";
    if (waitSec != 0)
        text += " /" + std::to_string(waitSec);
    return text;
}

std::string DisconnectCommand(const std::string& programPath)
{
    return Quoted(programPath) + " /end";
}

AutoStartRegistration::AutoStartRegistration(Registry& registry, std::string programPath,
                                             RegistrationNotifier& notifier, AdminCheck isAdmin)
    : m_registry(registry)
    , m_programPath(std::move(programPath))
    , m_notifier(notifier)
    , m_isAdmin(std::move(isAdmin))
{
}

bool AutoStartRegistration::IsAdmin() const
{
    // An empty function means that no check was supplied, and calling it would throw.
    return m_isAdmin ? m_isAdmin() : m_registry.IsAdmin();
}

bool AutoStartRegistration::AutoRegister(bool autoStart, bool autoEnd, int waitSec)
{
    if (!IsAdmin()) {
        m_notifier.ShowError(kNoRegistryAccessText);
        return false;
    }
    // A key that cannot be created or written is a failure, never a quiet success: the caller
    // would otherwise believe the device software starts the program.
    if (!IsQuotablePath(m_programPath) ||
        !RewriteValue(m_registry, kAutoStartOnConnectKey, autoStart,
                      ConnectCommand(m_programPath, waitSec)) ||
        !RewriteValue(m_registry, kAutoStartOnDisconnectKey, autoEnd,
                      DisconnectCommand(m_programPath))) {
        // The conditions run left to right and stop at the first failure, so an unsuitable path
        // leaves both keys untouched, and the disconnect key is reached only after the connect key
        // succeeded.
        m_notifier.ShowError(kRegistryFailedText);
        return false;
    }
    return true;
}

bool AutoStartRegistration::AutoRegister(const AutoStartOptions& options)
{
    return AutoRegister(options.AutoStart, options.AutoEnd, options.WaitSec);
}

RegistrationCheck AutoStartRegistration::Check(const AutoStartOptions& settings) const
{
    // The result starts as full agreement, and each difference found below corrects just the field
    // concerned.
    RegistrationCheck check;
    check.Registered = settings;
    // This also drops corrections already made: if the second key fails, the findings of the first
    // are replaced by the defaults.
    const auto unreadable = [&check] {
        check.Agrees = false;
        check.Registered = AutoStartOptions{};
        return check;
    };

    if (!m_registry.KeyExists(RegistryRoot::LocalMachine, kAutoStartOnConnectKey))
        return unreadable();
    std::string text;
    const RegistryResult connect = m_registry.ReadString(
        RegistryRoot::LocalMachine, kAutoStartOnConnectKey, kAutoExecValueName, text);
    // Only an I/O error gives up the whole check. Other failures count as an empty text, while the
    // result code is kept to tell a missing value from an unusable one.
    if (connect == RegistryResult::IoError)
        return unreadable();
    if (connect != RegistryResult::Ok)
        text.clear();
    if (settings.AutoStart) {
        if (text.empty()) {
            check.Registered.AutoStart = false;
            check.Agrees = false;
        }
        // The wait is searched for, not parsed. With 15 in the settings and /5 in the registry,
        // the registered wait becomes 0, not 5.
        if (settings.WaitSec != 0 && !HasWord(text, "/" + std::to_string(settings.WaitSec))) {
            check.Registered.WaitSec = 0;
            check.Agrees = false;
        }
    } else if (connect != RegistryResult::NotFound) {
        // When no start is wanted, the mere presence of the value is a disagreement, even if its
        // text is empty or unusable.
        check.Registered.AutoStart = true;
        check.Registered.WaitSec = 0;
        check.Agrees = false;
    }

    if (!m_registry.KeyExists(RegistryRoot::LocalMachine, kAutoStartOnDisconnectKey))
        return unreadable();
    // The variable still holds the connect command, which must not be taken for the disconnect
    // one.
    text.clear();
    const RegistryResult disconnect = m_registry.ReadString(
        RegistryRoot::LocalMachine, kAutoStartOnDisconnectKey, kAutoExecValueName, text);
    if (disconnect == RegistryResult::IoError)
        return unreadable();
    if (disconnect != RegistryResult::Ok)
        text.clear();
    if (settings.AutoEnd) {
        if (text.empty() || !HasWord(text, "/end")) {
            check.Registered.AutoEnd = false;
            check.Agrees = false;
        }
    } else if (disconnect != RegistryResult::NotFound) {
        check.Registered.AutoEnd = true;
        check.Agrees = false;
    }
    return check;
}

} // namespace tervane::system
