// A folder tree held in memory: what each path holds, with its times and permission bits. The
// fault tests compare the two sides of a job before and after a run with it, and put a prepared
// tree back before each case.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace tervane::faults {

struct TreeItem
{
    enum class Type
    {
        File,
        Folder,
        Link
    } Kind = Type::File;
    std::string Content; // a file's bytes, a link's target
    uint64_t Digest = 0; // ContentDigest(Content)
    timespec Modified{};
    unsigned Mode = 0644;
};

// Relative path with '/' -> item.
using Tree = std::map<std::string, TreeItem>;

// The digest comparisons use.
uint64_t ContentDigest(const std::string& bytes);

// Reads root without following links; a missing root gives an empty tree.
Tree ReadTree(const std::string& root);
// Empties root (creating it if needed) and writes tree into it with its times and modes.
void WriteTree(const std::string& root, const Tree& tree);

// What each path holds, for comparisons that ignore times and modes: "folder", "link:<to>" or
// "file:<size>:<digest>"; a missing path is "absent".
using States = std::map<std::string, std::string>;

// The states of the items below under ("" for all), with under and its '/' taken off.
States StatesOf(const Tree& tree, const std::string& under = {});
std::string StateOf(const States& states, const std::string& path);
// Every path either map holds, sorted.
std::vector<std::string> AllPaths(const States& a, const States& b);
// "path: state in a / state in b" for each path whose states differ.
std::vector<std::string> Differences(const States& a, const States& b);

} // namespace tervane::faults
