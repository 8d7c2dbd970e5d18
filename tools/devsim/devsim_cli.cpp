#include "devsim/devsim_cli.h"

#include "common/program_version.h"
#include "devsim/auto_start.h"
#include "devsim/device_store.h"
#include "system/registry.h"

namespace tervane::devsim {

namespace {

constexpr const char* kUsage =
    "Usage: tervane-devsim COMMAND\n"
    "  create NAME --root DIR [--storage-card FOLDER]... [--device-name TEXT]\n"
    "                      add a simulated device whose files live in DIR\n"
    "  connect NAME        connect the device (starts the AutoStartOnConnect commands)\n"
    "  disconnect [NAME]   pull the plug (starts the AutoStartOnDisconnect commands)\n"
    "  status              show the connected device\n"
    "  list                list the devices\n"
    "  remove NAME         forget a device (its files stay)\n"
    "  serve NAME [--link HOST:PORT] ...\n"
    "                      play the device's side of the wire while it is connected\n"
    "  --help, --version   print this text or the version\n";

// "--opt value" or "--opt=value"; advances i past what it used.
bool OptionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& option,
                 std::string& value, bool& matched)
{
    // Two answers come back: matched tells whether the word is this option, and the return value
    // is false only when it is but no value follows. A word that is not the option gives true with
    // matched false, so the caller can try the next option.
    matched = false;
    const std::string& word = args[i];
    if (word == option) {
        matched = true;
        // The following word is taken whatever it looks like: "--root --device-name" makes
        // "--device-name" the root.
        if (i + 1 >= args.size())
            return false;
        value = args[++i];
        return true;
    }
    // rfind from position 0 can match only at the start, so this is a prefix test. For
    // "--root=/tmp/a" the option has 6 characters and the value starts at 7, giving "/tmp/a";
    // "--rootdir" does not match.
    if (word.rfind(option + '=', 0) == 0) {
        matched = true;
        value = word.substr(option.size() + 1);
        return true;
    }
    return true;
}

} // namespace

// Only references are kept, so the store, registry, starter and both streams must outlive this
// object.
DevsimCli::DevsimCli(DeviceStore& store, system::Registry& registry,
                     ProcessStarter& starter, std::ostream& out, std::ostream& err)
    : m_store(store), m_registry(registry), m_starter(starter), m_out(out), m_err(err)
{
}

// Called by Connect for a new connection only; Disconnect leaves these values in the registry.
void DevsimCli::WriteDeviceInfo()
{
    const std::string key = "Software\\Microsoft\\Windows CE Services";
    // Not worth failing the connection for: the values only inform.
    m_registry.WriteString(system::RegistryRoot::CurrentUser, key, "DeviceType", "PocketPC");
    m_registry.WriteString(system::RegistryRoot::CurrentUser, key, "DeviceOemInfo",
                           "Tervane device simulator");
}

int DevsimCli::Run(const std::vector<std::string>& args)
{
    if (args.empty())
        return Usage(m_err, kBadInput);
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "create")
        return Create(rest);
    if (command == "connect")
        return Connect(rest);
    if (command == "disconnect")
        return Disconnect(rest);
    if (command == "status" && rest.empty())
        return Status();
    if (command == "list" && rest.empty())
        return List();
    if (command == "remove")
        return Remove(rest);
    if (command == "help" || command == "--help" || command == "-h")
        return Usage(m_out, kOk);
    if (command == "--version") {
        m_out << common::VersionText("tervane-devsim");
        return kOk;
    }
    m_err << "tervane-devsim: unknown command or extra words: " << command << '\n';
    return Usage(m_err, kBadInput);
}

int DevsimCli::Usage(std::ostream& stream, int code)
{
    stream << kUsage;
    return code;
}

// Returns the code it is given, so that a caller can report and leave in one statement.
int DevsimCli::Fail(int code, const std::string& message)
{
    m_err << "tervane-devsim: " << message << '\n';
    return code;
}

// Options and the name may come in any order. A repeated --root replaces the earlier one, while
// each --storage-card adds a folder.
int DevsimCli::Create(const std::vector<std::string>& args)
{
    DeviceConfig config;
    bool haveIdentName = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        bool matched = false;
        for (const char* option : {"--root", "--storage-card", "--device-name"}) {
            if (!OptionValue(args, i, option, value, matched))
                return Fail(kBadInput, std::string(option) + " needs a value");
            if (!matched)
                continue;
            if (std::string(option) == "--root")
                config.Root = value;
            else if (std::string(option) == "--storage-card")
                config.StorageCards.push_back(value);
            else {
                config.IdentName = value;
                haveIdentName = true;
            }
            // OptionValue may have moved i on to the value word. Trying the remaining options
            // would test that word and clear matched, and the value would then be taken for the
            // device name.
            break;
        }
        if (matched)
            continue;
        // Only a double dash marks an option here; a word such as "-x" is passed on as the device
        // name, and the store decides whether it is usable.
        if (args[i].rfind("--", 0) == 0)
            return Fail(kBadInput, "unknown option " + args[i]);
        if (!config.Name.empty())
            return Fail(kBadInput, "one device name only: " + args[i]);
        config.Name = args[i];
    }
    if (config.Name.empty())
        return Fail(kBadInput, "create needs a device name");
    if (config.Root.empty())
        return Fail(kBadInput, "create needs --root DIR");
    // The flag tells an option given with an empty value from one not given: the first keeps the
    // empty name, the second falls back to the device's name.
    if (!haveIdentName)
        config.IdentName = config.Name;

    switch (m_store.Create(config)) {
    case StoreResult::Ok:
        m_out << "Created device " << config.Name << ".\n";
        return kOk;
    case StoreResult::InvalidName:
        return Fail(kBadInput, "not a usable name (device or storage card): " + config.Name);
    case StoreResult::Exists:
        return Fail(kBadInput, "a device named " + config.Name + " exists already");
    case StoreResult::RootMissing:
        return Fail(kBadInput, "the root folder does not exist: " + config.Root);
    case StoreResult::BadStorageCard:
        return Fail(kBadInput, "a storage-card folder cannot be made in the root");
    default:
        return Fail(kFailed, "cannot write the state in " + m_store.Home());
    }
}

int DevsimCli::Connect(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Fail(kBadInput, "connect needs one device name");
    const std::string& name = args[0];
    ConnectionState state;
    switch (m_store.Connect(name, state)) {
    case StoreResult::Ok:
        m_out << "Connected " << name << ".\n";
        // Written before the auto-start commands run, so that they already find the values of this
        // connection.
        WriteDeviceInfo();
        RunAutoStart(m_registry, ConnectionEvent::Connect, m_starter, m_err);
        return kOk;
    // Counts as success, but starts no auto-start commands because nothing changed.
    case StoreResult::AlreadyConnected:
        m_out << name << " is connected already.\n";
        return kOk;
    // Relies on the store having filled state with the connection that stands in the way.
    case StoreResult::OtherConnected:
        return Fail(kBadInput, "another device is connected (" + state.Device.Name +
                                   "); disconnect it first");
    case StoreResult::NotFound:
    case StoreResult::InvalidName:
        return Fail(kBadInput, "unknown device: " + name);
    case StoreResult::RootMissing:
        return Fail(kBadInput, "the root folder of " + name + " is missing");
    default:
        return Fail(kFailed, "cannot write the state in " + m_store.Home());
    }
}

int DevsimCli::Disconnect(const std::vector<std::string>& args)
{
    if (args.size() > 1)
        return Fail(kBadInput, "disconnect takes at most one device name");
    ConnectionState current;
    m_store.ReadState(current);
    // Naming a device while none is connected is no error here; the store then answers
    // NotConnected and the command ends with kOk.
    if (!args.empty() && current.Connected && current.Device.Name != args[0])
        return Fail(kBadInput, args[0] + " is not the connected device (" +
                                   current.Device.Name + " is)");
    ConnectionState before;
    switch (m_store.Disconnect(before)) {
    case StoreResult::Ok:
        // before holds the connection that has just ended, so its name can still be shown.
        m_out << "Disconnected " << before.Device.Name << ".\n";
        RunAutoStart(m_registry, ConnectionEvent::Disconnect, m_starter, m_err);
        return kOk;
    case StoreResult::NotConnected:
        m_out << "No device is connected.\n";
        return kOk;
    default:
        return Fail(kFailed, "cannot write the state in " + m_store.Home());
    }
}

int DevsimCli::Status()
{
    ConnectionState state;
    m_store.ReadState(state);
    if (!state.Connected) {
        m_out << "Not connected.\n";
        return kOk;
    }
    // Shows the copy of the device taken at connect time, not the stored device entry.
    m_out << "Connected: " << state.Device.Name << '\n' << "Root: " << state.Device.Root << '\n';
    for (const std::string& card : state.Device.StorageCards)
        m_out << "Storage card: \\" << card << '\n';
    m_out << "Device name: " << state.Device.IdentName << '\n';
    return kOk;
}

int DevsimCli::List()
{
    ConnectionState state;
    m_store.ReadState(state);
    // The state is read once before the loop, so every line is marked against the same connection.
    for (const DeviceConfig& device : m_store.List()) {
        m_out << device.Name << '\t' << device.Root;
        if (state.Connected && state.Device.Name == device.Name)
            m_out << "\t(connected)";
        m_out << '\n';
    }
    return kOk;
}

int DevsimCli::Remove(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Fail(kBadInput, "remove needs one device name");
    // The store itself refuses to remove a connected device, so no state is read here first.
    switch (m_store.Remove(args[0])) {
    case StoreResult::Ok:
        m_out << "Removed " << args[0] << ".\n";
        return kOk;
    case StoreResult::IsConnected:
        return Fail(kBadInput, args[0] + " is connected; disconnect it first");
    case StoreResult::NotFound:
    case StoreResult::InvalidName:
        return Fail(kBadInput, "unknown device: " + args[0]);
    default:
        return Fail(kFailed, "cannot remove " + args[0]);
    }
}

} // namespace tervane::devsim
