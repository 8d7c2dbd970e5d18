// Device paths (\My Documents\a.txt) mapped onto the device's root folder on the host. Names
// compare without regard to case and keep the spelling they were created with; "..", bad
// characters and symbolic links that lead out of the root are refused.
#pragma once

#include "devsim/connection_watcher.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace tervane::devsim {

enum class ResolveStatus
{
    Ok,           // the path names the root, an existing entry or a missing last component
    Invalid,      // a refused name, or a link out of the root
    ParentMissing // a folder on the way does not exist
};

struct HostEntry
{
    std::string HostPath;
    std::string Name; // the last component as spelled on the host (or as asked when missing)
    bool Exists = false;
    bool IsRoot = false;
    bool IsTopLevel = false;   // directly inside the root
    bool IsLink = false;       // the last component is a symbolic link (inside the root)
    struct stat Info {};       // the entry, links followed; valid when Exists
    // The open folder holding the entry, when the look-up went through kept folder names.
    std::shared_ptr<const HostFolder> Folder;

    // Where the entry is for the *at system calls: by name in its open folder, which no change
    // of the way to it can redirect, else by its whole host path.
    int AtFolder() const { return Folder ? Folder->Fd() : AT_FDCWD; }
    const char* AtName() const { return Folder ? Name.c_str() : HostPath.c_str(); }
};

// Splits at '\' and '/', dropping empty parts and "."; false for "..", control characters,
// the characters < > : " | and, except in the last part when wildcardLeaf, * and ?.
bool SplitDevicePath(const std::string& path, bool wildcardLeaf, std::vector<std::string>& parts);

// True for a host name the device can show (valid UTF-8, no character the device refuses,
// short enough); gives its UTF-16 form.
bool ToDeviceName(const std::string& name, std::u16string& wide);

// How a look-up goes: through the connection's kept folder names (file operations, which
// mostly name things in the same few folders), or straight on the host (listings, which read
// their folder anyway).
enum class LookUp
{
    KeptNames,
    KeptNamesOfThisCall, // a second path of one call: the names as the first look-up left them
    Direct,
};

ResolveStatus ResolveDevicePath(const Connection& connection, const std::string& devicePath,
                                bool wildcardLeaf, HostEntry& entry,
                                LookUp lookUp = LookUp::KeptNames);

// Opens path without following a symbolic link anywhere on it (the last component included
// when flags hold O_PATH | O_NOFOLLOW). -1 when a link is met, the path is missing, or the kernel
// cannot resolve that way (errno ENOSYS).
int OpenWithoutLinks(const std::string& path, int flags);

// True when hostPath, with links resolved, lies inside the connection's root.
bool StaysInsideRoot(const Connection& connection, const std::string& hostPath);

// Device attributes of a host entry: folder, archive for files, read-only from the owner's
// write bit, storage card for configured top-level folders.
uint32_t AttributesOf(const Connection& connection, const struct stat& info, bool isTopLevel,
                      const std::string& name);

} // namespace tervane::devsim
