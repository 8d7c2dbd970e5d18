// The names of the host folders that device paths were looked up in, so that a look-up costs no
// folder read and, mostly, no system call beyond one read of pending changes. The kernel reports
// each change to a kept folder (inotify); a folder is kept only while the folder above it is, and
// a change to its name there forgets it, so the way from the root to a kept folder is still the
// one that was checked to hold no link. An answer is the one a fresh read would give.
// Thread-safe.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tervane::devsim {

// The descriptor of a kept folder, shared with the look-ups that use it so that it stays open
// while they do.
class HostFolder final
{
public:
    explicit HostFolder(int fd) : m_fd(fd) {}
    ~HostFolder();
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

    int Fd() const { return m_fd; }

private:
    int m_fd;
};

class FolderNameCache final
{
public:
    enum class Answer
    {
        Missing, // the last name is not in its folder in any case; hostPath is where it would go
        Found,   // hostPath names the entry as the folder spells it (its type is not checked)
        Unknown, // the cache cannot tell (no inotify, a folder on the way that is missing, a
                 // link, names equal but for case): resolve without it
    };

    explicit FolderNameCache(std::string root) : m_root(std::move(root)) {}
    ~FolderNameCache();
    FolderNameCache(const FolderNameCache&) = delete;
    FolderNameCache& operator=(const FolderNameCache&) = delete;

    // Looks up parts (at least one) below the root, each folder on the way without regard to
    // case. name gets the last part as the folder spells it (or as asked when missing), folder
    // the open folder that holds it. With refresh false the changes reported since the last
    // look-up are not read yet: for the second path of one call.
    Answer Find(const std::vector<std::string>& parts, std::string& hostPath, std::string& name,
                std::shared_ptr<const HostFolder>& folder, bool refresh = true);

private:
    struct Folder
    {
        std::string Path;
        std::string Name;   // the last part of Path
        std::string Folded; // FoldCase(Name)
        int Watch = -1;
        std::shared_ptr<const HostFolder> Handle;
        uint64_t LastUse = 0;
        Folder* Parent = nullptr;
        std::vector<Folder*> Children;
        std::unordered_map<std::string, std::string> ByFolded;
    };

    bool Start();
    // Applies the changes the kernel reported since the last call.
    void Drain();
    // Reads the folder at path and starts watching it; null when it cannot be kept.
    Folder* Keep(const std::string& path, Folder* parent, const std::string& name = {});
    Folder* Child(Folder& parent, const std::string& spelling);
    // Forgets the folder and every kept folder below it.
    void Forget(Folder& folder, bool watchGone);
    void ForgetAll();
    // A change to name in folder: a kept folder of that name is forgotten.
    void ForgetChildNamed(Folder& folder, const std::string& folded);
    // False when the name collides with another spelling.
    static bool Add(Folder& folder, const std::string& name);

    const std::string m_root;
    std::mutex m_mutex;
    int m_fd = -1;
    bool m_unavailable = false;
    uint64_t m_uses = 0;
    std::size_t m_maxFolders = 0;
    std::unordered_map<std::string, std::unique_ptr<Folder>> m_byPath;
    std::unordered_map<int, Folder*> m_byWatch;
};

} // namespace tervane::devsim
