// One read of a PC folder, with look-ups that treat names the way the device does: without
// regard to letter case, the exact spelling preferred.
#pragma once

#include "device/ce_api.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace tervane::engine {

struct PcEntry
{
    std::string Name;
    bool IsDir = false;
    // A link to a folder: the planner leaves it alone, so that nothing outside the job's
    // folders is reached through it.
    bool IsDirLink = false;
    ce::FILETIME LastWriteTime{};
};

class PcFolderListing final
{
public:
    // Reads the folder; an unreadable or missing folder gives no entries.
    explicit PcFolderListing(const std::string& folder);

    bool Readable() const { return m_readable; }
    // In byte order of their names, so that runs are repeatable.
    const std::vector<PcEntry>& Entries() const { return m_entries; }

    // The entry named name without regard to ASCII case: the exact spelling when present,
    // else the first in byte order; null when there is none.
    const PcEntry* Find(const std::string& name) const;
    // The first entry in byte order among those named name without regard to case.
    const PcEntry* FirstOfCaseGroup(const std::string& name) const;
    // How many entries share the name without regard to case.
    size_t CaseGroupSize(const std::string& name) const;

private:
    bool m_readable = false;
    std::vector<PcEntry> m_entries;
    std::unordered_map<std::string, std::vector<size_t>> m_byLowerName;
};

} // namespace tervane::engine
