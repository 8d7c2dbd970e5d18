// An in-memory device for the planner tests: folders of entries, searched as the device does
// ("*.*" lists everything, another pattern filters names).
#pragma once

#include "common/text_utils.h"
#include "engine/pattern_match.h"
#include "engine/planner.h"

#include <cstdint>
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
    // The default size is that of the fixtures' PC files ("pc"), so that a pair in step by its
    // times is in step by its sizes too.
    void AddFile(const std::string& path, const ce::FILETIME& time, uint64_t size = 2)
    {
        AddEntry(path, ce::FILE_ATTRIBUTE_ARCHIVE, time, true, size);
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

    // The folder's search fails after visiting this many of its entries ("." included).
    void FailFolder(const std::string& path, size_t afterEntries = 0)
    {
        // The count covers entries handed to the visitor; names the pattern filters out do not use
        // it up.
        m_failing[Key(path)] = afterEntries;
    }

    // False means the folder is unknown or its search failed; a visitor that stops early still
    // gets true.
    bool List(const std::string& searchPath,
              const std::function<bool(const DeviceEntry&)>& visit) override
    {
        Searches.push_back(searchPath);
        // "\Dev\*.txt" splits at index 4 into "\Dev" and "*.txt"; "\*.*" splits at 0, where the
        // root has to be spelled out because the part before the slash is empty.
        const size_t slash = searchPath.rfind('\\');
        const std::string folder = slash == 0 ? "\\" : searchPath.substr(0, slash);
        const std::string pattern = searchPath.substr(slash + 1);
        const auto found = m_folders.find(Key(folder));
        if (found == m_folders.end())
            return false;
        const auto failing = m_failing.find(Key(folder));
        // SIZE_MAX stands for a folder that does not fail. With 2, "." and the first match are
        // visited and the next match makes the search fail; if no further match comes, the search
        // succeeds.
        size_t left = failing == m_failing.end() ? SIZE_MAX : failing->second;
        const auto give = [&](const DeviceEntry& entry, bool& more) {
            if (left == 0)
                return false;
            --left;
            more = visit(entry);
            return true;
        };
        bool more = true;
        DeviceEntry dot;
        dot.Name = ".";
        dot.Attributes = ce::FILE_ATTRIBUTE_DIRECTORY;
        if (!give(dot, more))
            return false;
        if (!more)
            return true;
        const FilePattern filter(pattern);
        for (const DeviceEntry& entry : found->second) {
            if (pattern != "*.*" && !filter.Matches(entry.Name))
                continue;
            if (!give(entry, more))
                return false;
            if (!more)
                break;
        }
        return true;
    }

    // Every search in call order, failed ones included, so tests can check what the device was
    // asked.
    std::vector<std::string> Searches;

private:
    static std::string Key(const std::string& path) { return common::AsciiLower(path); }

    void AddEntry(const std::string& path, uint32_t attributes, const ce::FILETIME& time,
                  bool usable, uint64_t size = 0)
    {
        const size_t slash = path.rfind('\\');
        const std::string folder = slash == 0 ? "\\" : path.substr(0, slash);
        DeviceEntry entry;
        entry.Name = path.substr(slash + 1);
        entry.Attributes = attributes;
        entry.LastWriteTime = time;
        entry.NameUsable = usable;
        entry.Size = size;
        m_folders[Key(folder)].push_back(entry);
    }

    std::map<std::string, std::vector<DeviceEntry>> m_folders;
    std::map<std::string, size_t> m_failing;
};

} // namespace tervane::engine::test
