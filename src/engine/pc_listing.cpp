#include "engine/pc_listing.h"

#include "common/text_utils.h"
#include "engine/file_times.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tervane::engine {

PcFolderListing::PcFolderListing(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    m_readable = true;
    const int dirFd = ::dirfd(dir);
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info
        {
        };
        if (::fstatat(dirFd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        PcEntry entry;
        entry.Name = name;
        if (S_ISLNK(info.st_mode)) {
            // Links to files are taken as the file; a dangling link is left alone.
            if (::fstatat(dirFd, item->d_name, &info, 0) != 0)
                continue;
            entry.IsDirLink = S_ISDIR(info.st_mode);
        }
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
            continue;
        entry.IsDir = S_ISDIR(info.st_mode);
        entry.LastWriteTime = TimespecToFileTime(info.st_mtim);
        m_entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(m_entries.begin(), m_entries.end(),
              [](const PcEntry& a, const PcEntry& b) { return a.Name < b.Name; });
    m_byLowerName.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_byLowerName[common::AsciiLower(m_entries[i].Name)].push_back(i);
}

const PcEntry* PcFolderListing::Find(const std::string& name) const
{
    const auto found = m_byLowerName.find(common::AsciiLower(name));
    if (found == m_byLowerName.end())
        return nullptr;
    for (const size_t index : found->second) {
        if (m_entries[index].Name == name)
            return &m_entries[index];
    }
    return &m_entries[found->second.front()];
}

const PcEntry* PcFolderListing::FirstOfCaseGroup(const std::string& name) const
{
    const auto found = m_byLowerName.find(common::AsciiLower(name));
    return found == m_byLowerName.end() ? nullptr : &m_entries[found->second.front()];
}

size_t PcFolderListing::CaseGroupSize(const std::string& name) const
{
    const auto found = m_byLowerName.find(common::AsciiLower(name));
    return found == m_byLowerName.end() ? 0 : found->second.size();
}

} // namespace tervane::engine
