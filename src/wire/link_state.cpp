/*
 * Stores the link's state as lines of key=value text in a directory and reads it back; the
 * socket's path comes from the same directory. Writer and reader meet only through that directory,
 * so both must use the same one. Nothing here creates it, and only the reading side checks that it
 * is private.
 */
#include "wire/link_state.h"

#include "common/private_folder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tervane::rapi {

std::string DefaultLinkDirectory()
{
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("TERVANE_LINK_DIR"); dir && *dir)
        return dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/tervane-link";
    return "/tmp/tervane-link-" + std::to_string(::getuid());
}

std::string LinkStatePath(const std::string& directory)
{
    return directory + "/state";
}

std::string LinkSocketPath(const std::string& directory)
{
    return directory + "/socket";
}

bool WriteLinkState(const std::string& directory, const LinkState& state)
{
    const std::string path = LinkStatePath(directory);
    // The new file is written beside the old one and renamed over it, so a reader sees either the
    // old state or the new one, not half of each. The fixed name allows one writer at a time.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        // Values are not escaped, so a name or protocol must hold no line break.
        out << "connected=" << (state.Connected ? 1 : 0) << '\n'
            << "generation=" << state.Generation << '\n'
            << "name=" << state.DeviceName << '\n'
            << "os=" << state.OsMajor << '.' << state.OsMinor << '\n'
            << "protocol=" << state.Protocol << '\n'
            << "locked=" << (state.Locked ? 1 : 0) << '\n';
        // A failed open or write shows up here, before the rename, and leaves the previous state
        // file in place.
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool ReadLinkState(const std::string& directory, LinkState& state)
{
    state = {};
    // Another user may have made the folder first (the fallback is in the shared /tmp).
    if (!common::IsPrivateFolder(directory))
        return false;
    std::ifstream in(LinkStatePath(directory));
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // Splitting at the first '=' keeps a name such as "a=b" whole. Lines without one and
        // unknown keys are passed over.
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "connected")
            state.Connected = value == "1";
        else if (key == "generation")
            state.Generation = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "name")
            state.DeviceName = value;
        else if (key == "os")
            std::sscanf(value.c_str(), "%u.%u", &state.OsMajor, &state.OsMinor);
        else if (key == "protocol")
            state.Protocol = value;
        else if (key == "locked")
            state.Locked = value == "1";
    }
    // Missing keys keep their defaults, so an empty file reads as not connected.
    return true;
}

} // namespace tervane::rapi
