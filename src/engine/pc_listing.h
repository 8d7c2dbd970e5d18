// One read of a PC folder, with look-ups that treat names the way the device does: without
// regard to letter case, the exact spelling preferred.
#pragma once

#include "device/ce_api.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tervane::engine {

struct PcEntry
{
    std::string Name;
    // For a link: whether it leads to a folder (a dangling link counts as a file).
    bool IsDir = false;
    // A link (to a folder or a file) or something that is neither a regular file nor a folder:
    // the planner leaves it and its device counterpart alone, so that nothing outside the
    // job's folders is reached through it and nothing is deleted because of it.
    bool LeftAlone = false;
    ce::FILETIME LastWriteTime{};
    uint64_t Size = 0;
};

class PcFolderListing final
{
public:
    // Reads the folder; an unreadable or missing folder gives no entries.
    explicit PcFolderListing(const std::string& folder);

    // False when the folder could not be read to its end (missing, no permission, an entry that
    // could not be examined): its entries then say nothing about what is there.
    bool Readable() const { return m_readable; }
    // The errno of the failure when not readable.
    int Error() const { return m_error; }
    // In byte order of their names, so that runs are repeatable.
    const std::vector<PcEntry>& Entries() const { return m_entries; }

    // The entry named name without regard to letter case as the device folds it: the exact spelling
    // when present, else the first in byte order; null when there is none.
    const PcEntry* Find(const std::string& name) const;
    // The same, with the number of entries sharing the name without regard to case.
    const PcEntry* Find(const std::string& name, size_t& groupSize) const;
    // The first entry in byte order among those named name without regard to case.
    const PcEntry* FirstOfCaseGroup(const std::string& name) const;
    // How many entries share the name without regard to case.
    size_t CaseGroupSize(const std::string& name) const;
    // Those entries, in byte order.
    std::vector<const PcEntry*> CaseGroupEntries(const std::string& name) const;
    // The folders (not links to folders), in the order the device lists them: by name without
    // regard to case.
    std::vector<const PcEntry*> FoldersInCaseOrder() const;

private:
    // The run of m_byCase holding the entries named name without regard to case.
    std::pair<const uint32_t*, const uint32_t*> CaseGroup(const std::string& name) const;

    bool m_readable = false;
    int m_error = 0;
    std::vector<PcEntry> m_entries;
    // The names folded as the device folds case, and the indexes of m_entries in the order of
    // those, byte order within a group.
    std::vector<std::string> m_folded;
    std::vector<uint32_t> m_byCase;
};

} // namespace tervane::engine
