// An in-memory device for the planner tests: folders of entries, searched as the device does
// ("*.*" lists everything, another pattern filters names).
#pragma once

#include "common/text_utils.h"
#include "engine/pattern_match.h"
#include "engine/planner.h"

#include <map>
#include <string>
#include <vector>

namespace tervane::engine::test {

class FakeDevice final : public DeviceLister
{
public:
    void AddFolder(const std::string& path, const ce::FILETIME& time = {})
    {
        m_folders[Key(path)];
        AddEntry(path, ce::FILE_ATTRIBUTE_DIRECTORY, time, true);
    }
    void AddFile(const std::string& path, const ce::FILETIME& time)
    {
        AddEntry(path, ce::FILE_ATTRIBUTE_ARCHIVE, time, true);
    }
    // A name the device reports that the PC cannot use as one name.
    void AddRawEntry(const std::string& folder, const std::string& name, bool usable)
    {
        DeviceEntry entry;
        entry.Name = name;
        entry.Attributes = ce::FILE_ATTRIBUTE_ARCHIVE;
        entry.NameUsable = usable;
        m_folders[Key(folder)].push_back(entry);
    }

    bool List(const std::string& searchPath,
              const std::function<bool(const DeviceEntry&)>& visit) override
    {
        Searches.push_back(searchPath);
        const size_t slash = searchPath.rfind('\\');
        const std::string folder = slash == 0 ? "\\" : searchPath.substr(0, slash);
        const std::string pattern = searchPath.substr(slash + 1);
        const auto found = m_folders.find(Key(folder));
        if (found == m_folders.end())
            return false;
        DeviceEntry dot;
        dot.Name = ".";
        dot.Attributes = ce::FILE_ATTRIBUTE_DIRECTORY;
        if (!visit(dot))
            return true;
        const FilePattern filter(pattern);
        for (const DeviceEntry& entry : found->second) {
            if (pattern != "*.*" && !filter.Matches(entry.Name))
                continue;
            if (!visit(entry))
                break;
        }
        return true;
    }

    std::vector<std::string> Searches;

private:
    static std::string Key(const std::string& path) { return common::AsciiLower(path); }

    void AddEntry(const std::string& path, uint32_t attributes, const ce::FILETIME& time,
                  bool usable)
    {
        const size_t slash = path.rfind('\\');
        const std::string folder = slash == 0 ? "\\" : path.substr(0, slash);
        DeviceEntry entry;
        entry.Name = path.substr(slash + 1);
        entry.Attributes = attributes;
        entry.LastWriteTime = time;
        entry.NameUsable = usable;
        m_folders[Key(folder)].push_back(entry);
    }

    std::map<std::string, std::vector<DeviceEntry>> m_folders;
};

} // namespace tervane::engine::test
