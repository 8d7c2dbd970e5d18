/*
 * Reads a PC folder once, in the constructor, and answers lookups from memory afterwards. Entries
 * are sorted by name; beside them m_folded holds the case-folded name of each entry at the same
 * index, and m_byCase holds the entry indices ordered by folded name. Lookups by name go through
 * CaseGroup, which finds the run of entries whose names differ only in case. The entry pointers
 * handed out point into the listing itself and must not outlive it.
 */
#include "engine/pc_listing.h"

#include "common/device_case.h"
#include "common/text_utils.h"
#include "engine/file_times.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tervane::engine {

PcFolderListing::PcFolderListing(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        m_error = errno;
        return;
    }
    m_readable = true;
    const int dirFd = ::dirfd(dir);
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (item == nullptr) {
            if (errno != 0) {
                m_readable = false;
                m_error = errno;
            }
            break;
        }
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        struct stat info
        {
        };
        if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue; // gone since the folder was read: it is not there
            m_readable = false;
            m_error = errno;
            break;
        }
        PcEntry& entry = m_entries.emplace_back();
        entry.Name = name;
        entry.LastWriteTime = TimespecToFileTime(info.st_mtim);
        entry.Size = static_cast<uint64_t>(info.st_size);
        if (S_ISLNK(info.st_mode)) {
            struct stat target
            {
            };
            // Size and time above are the link's own. Only IsDir follows the link, and a dangling
            // link counts as no folder.
            entry.LeftAlone = true;
            entry.IsDir = ::fstatat(dirFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        } else {
            entry.IsDir = S_ISDIR(info.st_mode);
            // Pipes, sockets and device nodes are neither folder nor regular file, so they are
            // left alone too.
            entry.LeftAlone = !entry.IsDir && !S_ISREG(info.st_mode);
        }
    }
    ::closedir(dir);
    // A partial list would make unread items look absent, so it is dropped whole; m_readable and
    // m_error tell this from an empty folder.
    if (!m_readable) {
        m_entries.clear();
        return;
    }
    std::sort(m_entries.begin(), m_entries.end(),
              [](const PcEntry& a, const PcEntry& b) { return a.Name < b.Name; });
    m_byCase.resize(m_entries.size());
    m_folded.resize(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_byCase[i] = static_cast<uint32_t>(i);
        m_folded[i] = common::DeviceFoldCase(m_entries[i].Name);
    }
    // Stability keeps names that fold alike in the order of the sort above: "A.txt", "B.txt",
    // "a.txt" give m_byCase 0, 2, 1.
    std::stable_sort(m_byCase.begin(), m_byCase.end(),
                     [&](uint32_t a, uint32_t b) { return m_folded[a] < m_folded[b]; });
}

std::pair<const uint32_t*, const uint32_t*>
PcFolderListing::CaseGroup(const std::string& name) const
{
    const uint32_t* begin = m_byCase.data();
    const uint32_t* end = begin + m_byCase.size();
    const std::string key = common::DeviceFoldCase(name);
    const uint32_t* first =
        std::lower_bound(begin, end, key, [&](uint32_t index, const std::string& folded) {
            return m_folded[index] < folded;
        });
    const uint32_t* last = first;
    while (last != end && m_folded[*last] == key)
        ++last;
    return {first, last};
}

const PcEntry* PcFolderListing::Find(const std::string& name) const
{
    size_t groupSize = 0;
    return Find(name, groupSize);
}

const PcEntry* PcFolderListing::Find(const std::string& name, size_t& groupSize) const
{
    const auto [first, last] = CaseGroup(name);
    groupSize = static_cast<size_t>(last - first);
    if (first == last)
        return nullptr;
    for (const uint32_t* at = first; at != last; ++at) {
        if (m_entries[*at].Name == name)
            return &m_entries[*at];
    }
    // No exact spelling exists, so the group's first entry stands in: with "README" and "readme"
    // present, "Readme" finds "README" and groupSize is 2.
    return &m_entries[*first];
}

const PcEntry* PcFolderListing::FirstOfCaseGroup(const std::string& name) const
{
    const auto [first, last] = CaseGroup(name);
    return first == last ? nullptr : &m_entries[*first];
}

size_t PcFolderListing::CaseGroupSize(const std::string& name) const
{
    const auto [first, last] = CaseGroup(name);
    return static_cast<size_t>(last - first);
}

std::vector<const PcEntry*> PcFolderListing::CaseGroupEntries(const std::string& name) const
{
    const auto [first, last] = CaseGroup(name);
    std::vector<const PcEntry*> entries;
    for (const uint32_t* at = first; at != last; ++at)
        entries.push_back(&m_entries[*at]);
    return entries;
}

std::vector<const PcEntry*> PcFolderListing::FoldersInCaseOrder() const
{
    std::vector<const PcEntry*> folders;
    for (const uint32_t index : m_byCase) {
        const PcEntry& entry = m_entries[index];
        // A link to a folder has IsDir set as well, so LeftAlone must be tested to keep it out.
        if (entry.IsDir && !entry.LeftAlone)
            folders.push_back(&entry);
    }
    return folders;
}

} // namespace tervane::engine
