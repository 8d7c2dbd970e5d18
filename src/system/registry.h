// The registry store: keys and values under a root, kept as one INI-like file per root in a
// folder of the user's configuration. Key paths use backslashes and, like value names, compare
// without regard to ASCII letter case while keeping the spelling they were created with.
// Several processes may write at once: every change is a locked read-modify-write that replaces
// the file atomically.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tervane::system {

enum class RegistryRoot
{
    LocalMachine,
    CurrentUser,
};

enum class RegistryResult
{
    Ok,
    NotFound,     // the key or value does not exist
    WrongType,    // the value exists with the other type
    AccessDenied, // the root's file (or its folder) may not be written
    InvalidName,  // an empty key component or a NUL in a name
    IoError,      // the file could not be read or written
};

enum class RegistryValueType
{
    String,
    Integer,
};

struct RegistryValue
{
    std::string Name;
    RegistryValueType Type = RegistryValueType::String;
    std::string Text;  // String values
    int64_t Number = 0; // Integer values
};

// TERVANE_REGISTRY_DIR when set, else $XDG_CONFIG_HOME/tervane/registry, else
// ~/.config/tervane/registry.
std::string DefaultRegistryDirectory();

// "HKEY_LOCAL_MACHINE" / "HKEY_CURRENT_USER".
const char* RegistryRootName(RegistryRoot root);

class Registry final
{
public:
    explicit Registry(std::string directory);

    const std::string& Directory() const { return m_directory; }
    std::string FilePath(RegistryRoot root) const;

    bool KeyExists(RegistryRoot root, const std::string& key) const;
    // Creates the key and any missing parents; an existing key is left as it is.
    RegistryResult CreateKey(RegistryRoot root, const std::string& key);
    // Deletes the key with its values and sub-keys.
    RegistryResult DeleteKey(RegistryRoot root, const std::string& key);
    RegistryResult SubKeyNames(RegistryRoot root, const std::string& key,
                               std::vector<std::string>& names) const;

    bool ValueExists(RegistryRoot root, const std::string& key, const std::string& name) const;
    RegistryResult ReadString(RegistryRoot root, const std::string& key, const std::string& name,
                              std::string& text) const;
    RegistryResult ReadInteger(RegistryRoot root, const std::string& key,
                               const std::string& name, int64_t& number) const;
    // Writing creates the key when it is missing.
    RegistryResult WriteString(RegistryRoot root, const std::string& key,
                               const std::string& name, const std::string& text);
    RegistryResult WriteInteger(RegistryRoot root, const std::string& key,
                                const std::string& name, int64_t number);
    RegistryResult DeleteValue(RegistryRoot root, const std::string& key,
                               const std::string& name);
    // The values of a key in the order they were first written.
    RegistryResult Values(RegistryRoot root, const std::string& key,
                          std::vector<RegistryValue>& values) const;

    // True when the local-machine file may be written (or created).
    bool IsAdmin() const;

private:
    RegistryResult WriteValue(RegistryRoot root, const std::string& key,
                              const RegistryValue& value);

    std::string m_directory;
};

} // namespace tervane::system
