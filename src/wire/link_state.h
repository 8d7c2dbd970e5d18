// What the connection manager publishes about the device link, and where: a small state file
// and the per-user socket that hands out remote-API sessions, both in one private folder.
#pragma once

#include <cstdint>
#include <string>

namespace tervane::rapi {

struct LinkState
{
    bool Connected = false;
    // Changes at every connect, so that handles of an earlier connection stay dead.
    uint64_t Generation = 0;
    std::string DeviceName; // UTF-8
    uint32_t OsMajor = 0;
    uint32_t OsMinor = 0;
    std::string Protocol; // "new" or "legacy"
    // The device waits for a password the manager does not have.
    bool Locked = false;
};

// TERVANE_LINK_DIR when set, else $XDG_RUNTIME_DIR/tervane-link, else
// /tmp/tervane-link-UID.
std::string DefaultLinkDirectory();
std::string LinkStatePath(const std::string& directory);
std::string LinkSocketPath(const std::string& directory);

bool WriteLinkState(const std::string& directory, const LinkState& state);
// False (and no state) also when the folder is not private to this user.
bool ReadLinkState(const std::string& directory, LinkState& state);

// The session broker's exchange: the client sends kAskSession; the manager answers with a
// status and the generation, the session's socket attached when the status is kSessionOk.
namespace broker {
inline constexpr uint32_t kAskSession = 1;
inline constexpr uint32_t kSessionOk = 0;
inline constexpr uint32_t kNoDevice = 1;
inline constexpr uint32_t kLocked = 2;
inline constexpr uint32_t kNoSession = 3;
} // namespace broker

} // namespace tervane::rapi
