#include "device_path.h"

#include "device/ce_api.h"
#include "wide_text.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace tervane::devsim {

namespace {

bool IsRefusedChar(unsigned char c, bool allowWildcards)
{
    if (c < 0x20 || c == 0x7F)
        return true;
    switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '\\':
    case '/':
        return true;
    case '*':
    case '?':
        return !allowWildcards;
    default:
        return false;
    }
}

bool IsValidComponent(const std::string& part, bool allowWildcards)
{
    for (char c : part) {
        if (IsRefusedChar(static_cast<unsigned char>(c), allowWildcards))
            return false;
    }
    return true;
}

enum class ChildStatus
{
    Found,
    Missing,
    Refused,
};

// Looks for name in folder: the exact spelling first, else a name equal without regard to
// case (the first in host order).
ChildStatus FindChild(const Connection& connection, const std::string& folder,
                      const std::string& name, HostEntry& entry)
{
    std::string found = name;
    struct stat info;
    if (::lstat((folder + '/' + name).c_str(), &info) != 0) {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr)
            return ChildStatus::Missing;
        const std::string folded = FoldCase(name);
        bool matched = false;
        while (const dirent* child = ::readdir(dir)) {
            if (FoldCase(child->d_name) == folded) {
                found = child->d_name;
                matched = true;
                break;
            }
        }
        ::closedir(dir);
        if (!matched || ::lstat((folder + '/' + found).c_str(), &info) != 0)
            return ChildStatus::Missing;
    }
    entry.HostPath = folder + '/' + found;
    entry.Name = found;
    entry.IsLink = S_ISLNK(info.st_mode);
    if (entry.IsLink) {
        if (!StaysInsideRoot(connection, entry.HostPath) ||
            ::stat(entry.HostPath.c_str(), &info) != 0)
            return ChildStatus::Refused;
    }
    entry.Info = info;
    entry.Exists = true;
    return ChildStatus::Found;
}

} // namespace

bool SplitDevicePath(const std::string& path, bool wildcardLeaf, std::vector<std::string>& parts)
{
    parts.clear();
    std::string part;
    const auto flush = [&]() {
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
    };
    for (char c : path) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    flush();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == ".." || !IsValidComponent(parts[i], wildcardLeaf && i + 1 == parts.size()))
            return false;
    }
    return true;
}

bool ToDeviceName(const std::string& name, std::u16string& wide)
{
    return name != "." && name != ".." && IsValidComponent(name, false) &&
           Utf8ToWide(name, wide) && wide.size() < static_cast<std::size_t>(ce::MAX_PATH);
}

bool StaysInsideRoot(const Connection& connection, const std::string& hostPath)
{
    char real[PATH_MAX];
    if (::realpath(hostPath.c_str(), real) == nullptr)
        return false;
    const std::string resolved = real;
    const std::string& root = connection.RootReal;
    return resolved == root ||
           (resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
            (resolved[root.size()] == '/' || root == "/"));
}

ResolveStatus ResolveDevicePath(const Connection& connection, const std::string& devicePath,
                                bool wildcardLeaf, HostEntry& entry)
{
    entry = HostEntry();
    std::vector<std::string> parts;
    if (!SplitDevicePath(devicePath, wildcardLeaf, parts))
        return ResolveStatus::Invalid;
    std::string folder = connection.RootReal;
    if (parts.empty()) {
        entry.HostPath = folder;
        entry.IsRoot = true;
        entry.Exists = ::stat(folder.c_str(), &entry.Info) == 0;
        return entry.Exists ? ResolveStatus::Ok : ResolveStatus::ParentMissing;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        HostEntry child;
        const ChildStatus status = FindChild(connection, folder, parts[i], child);
        if (status == ChildStatus::Refused)
            return ResolveStatus::Invalid;
        if (last) {
            if (status == ChildStatus::Missing) {
                child.HostPath = folder + '/' + parts[i];
                child.Name = parts[i];
            }
            entry = child;
            entry.IsTopLevel = parts.size() == 1;
            return ResolveStatus::Ok;
        }
        if (status == ChildStatus::Missing || !S_ISDIR(child.Info.st_mode))
            return ResolveStatus::ParentMissing;
        folder = child.HostPath;
    }
    return ResolveStatus::Invalid; // not reached
}

uint32_t AttributesOf(const Connection& connection, const struct stat& info, bool isTopLevel,
                      const std::string& name)
{
    uint32_t attributes = S_ISDIR(info.st_mode) ? ce::FILE_ATTRIBUTE_DIRECTORY
                                                : ce::FILE_ATTRIBUTE_ARCHIVE;
    if ((info.st_mode & S_IWUSR) == 0)
        attributes |= ce::FILE_ATTRIBUTE_READONLY;
    if (isTopLevel && S_ISDIR(info.st_mode) && connection.IsStorageCard(name))
        attributes |= ce::FILE_ATTRIBUTE_TEMPORARY;
    return attributes;
}

} // namespace tervane::devsim
