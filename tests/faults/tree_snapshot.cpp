/*
 * Moves a folder tree between disk and a map, and reduces it to short state strings that can be
 * compared. A test writes a prepared tree, runs a job, reads both sides back and passes their
 * states to Differences. File-system errors are not passed on, so a failed read or write may show
 * up only as a difference between trees.
 */
#include "tree_snapshot.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace tervane::faults {

namespace fs = std::filesystem;

namespace {

std::string ReadContent(const fs::path& path, size_t size)
{
    std::string bytes(size, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // Cuts the buffer to what was really read: a file that shrank since its size was taken, or
    // cannot be opened, gives no padding of zero bytes.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

void SetTimes(const fs::path& path, const TreeItem& item)
{
    // The first entry is the access time, the second the modification time. The call below sets
    // them on a link itself, not on its target.
    const timespec times[2] = {item.Modified, item.Modified};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

// std::hash promises equal results only within one run of a program, so digests must not be stored
// or compared between processes.
uint64_t ContentDigest(const std::string& bytes)
{
    return std::hash<std::string_view>()(bytes);
}

Tree ReadTree(const std::string& root)
{
    Tree tree;
    std::error_code error;
    if (!fs::is_directory(root, error))
        return tree;
    // Appending an empty name adds a separator only where one is lacking: "/t/pc" and "/t/pc/"
    // both give "/t/pc/". Cutting those six characters turns "/t/pc/docs/a.txt" into "docs/a.txt".
    const std::string prefix = (fs::path(root) / "").generic_string();
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        struct stat info
        {
        };
        // An item that vanished since it was listed is left out; the walk goes on.
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        TreeItem item;
        item.Modified = info.st_mtim;
        // Drops the file type bits, leaving permissions that chmod accepts.
        item.Mode = info.st_mode & 07777;
        if (S_ISLNK(info.st_mode)) {
            item.Kind = TreeItem::Type::Link;
            item.Content = fs::read_symlink(path, error).string();
        } else if (S_ISDIR(info.st_mode)) {
            item.Kind = TreeItem::Type::Folder;
        } else {
            item.Content = ReadContent(path, static_cast<size_t>(info.st_size));
        }
        item.Digest = ContentDigest(item.Content);
        // The iterator's paths start with root; fs::relative would resolve every component.
        tree[path.generic_string().substr(prefix.size())] = std::move(item);
    }
    return tree;
}

void WriteTree(const std::string& root, const Tree& tree)
{
    std::error_code error;
    if (fs::exists(root, error)) {
        // Read-only files and folders must not stop the clean-up.
        for (auto it = fs::recursive_directory_iterator(root, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            // Adding permissions through a link would change its target, which may lie outside
            // root.
            if (!it->is_symlink(error))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
        // Removes the entries one by one, so the root folder itself stays in place.
        for (const auto& entry : fs::directory_iterator(root, error))
            fs::remove_all(entry.path(), error);
    }
    fs::create_directories(root, error);
    for (const auto& [name, item] : tree) {
        const fs::path path = fs::path(root) / name;
        // The map's order already puts "docs" before "docs/a.txt"; this covers trees that hold a
        // file without an entry for its folder.
        fs::create_directories(path.parent_path(), error);
        switch (item.Kind) {
        case TreeItem::Type::Folder:
            fs::create_directories(path, error);
            break;
        case TreeItem::Type::Link:
            fs::create_symlink(item.Content, path, error);
            break;
        case TreeItem::Type::File:
            std::ofstream(path, std::ios::binary) << item.Content;
            break;
        }
    }
    // Deepest first, so that setting a folder's time is not undone by writing inside it.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        const fs::path path = fs::path(root) / it->first;
        // chmod follows links, so they are skipped. Going backwards also means a folder loses its
        // write or search right only after everything inside it is finished.
        if (it->second.Kind != TreeItem::Type::Link)
            ::chmod(path.c_str(), it->second.Mode);
        SetTimes(path, it->second);
    }
}

States StatesOf(const Tree& tree, const std::string& under)
{
    States states;
    const std::string prefix = under.empty() ? std::string() : under + "/";
    // Keys that share a prefix lie next to each other in the sorted map, so the loop can stop at
    // the first that does not match. For "docs" the prefix is "docs/", which yields "a.txt" but
    // not the folder itself; an empty prefix matches the whole tree.
    for (auto it = tree.lower_bound(prefix); it != tree.end() && it->first.rfind(prefix, 0) == 0;
         ++it) {
        const TreeItem& item = it->second;
        std::string state;
        switch (item.Kind) {
        case TreeItem::Type::Folder:
            state = "folder";
            break;
        case TreeItem::Type::Link:
            state = "link:" + item.Content;
            break;
        case TreeItem::Type::File:
            state =
                "file:" + std::to_string(item.Content.size()) + ":" + std::to_string(item.Digest);
            break;
        }
        states.emplace(it->first.substr(prefix.size()), std::move(state));
    }
    return states;
}

std::string StateOf(const States& states, const std::string& path)
{
    const auto it = states.find(path);
    return it == states.end() ? "absent" : it->second;
}

std::vector<std::string> AllPaths(const States& a, const States& b)
{
    // The set merges paths found on both sides, so each is compared once and in a steady order.
    std::set<std::string> paths;
    for (const auto& [path, state] : a)
        paths.insert(path);
    for (const auto& [path, state] : b)
        paths.insert(path);
    return {paths.begin(), paths.end()};
}

std::vector<std::string> Differences(const States& a, const States& b)
{
    std::vector<std::string> differences;
    for (const std::string& path : AllPaths(a, b)) {
        const std::string left = StateOf(a, path);
        const std::string right = StateOf(b, path);
        // A path missing from one map becomes "absent" there, so deletions and additions are found
        // by the same test as changed contents.
        if (left != right)
            differences.push_back(path + ": " + left + " / " + right);
    }
    return differences;
}

} // namespace tervane::faults
