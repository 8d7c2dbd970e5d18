// What the simulator's handles stand for.
#pragma once

#include "device/ce_api.h"
#include "devsim/device_simulator.h"
#include "devsim/handle_table.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace tervane::devsim {

// Owns one host descriptor together with the access and share mode it was opened with. Device and
// inode numbers identify the file, so two handles opened through different names can be recognised
// as the same file.
class OpenFile final : public HandleObject
{
public:
    OpenFile(uint64_t generation, int fd, ce::DWORD access, ce::DWORD share, dev_t dev, ino_t ino)
        : HandleObject(generation), m_fd(fd), m_access(access), m_share(share), m_dev(dev),
          m_ino(ino), m_identified(true)
    {
    }
    // A file this handle has just created: which file it is is read only should another handle
    // need to be compared with it (most never are).
    OpenFile(uint64_t generation, int fd, ce::DWORD access, ce::DWORD share)
        : HandleObject(generation), m_fd(fd), m_access(access), m_share(share)
    {
    }
    // Runs when the last shared reference goes, so a call still using the file keeps the
    // descriptor open after the handle is closed.
    ~OpenFile() override { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Fd() const { return m_fd; }
    ce::DWORD Access() const { return m_access; }
    ce::DWORD Share() const { return m_share; }
    // Called under the handle table's lock only.
    bool IsFile(dev_t dev, ino_t ino) const
    {
        // If the identity cannot be read, the handle matches no file.
        Identify();
        return m_identified && m_dev == dev && m_ino == ino;
    }
    bool IsSameFile(const OpenFile& other) const
    {
        // The other handle may be one that has just created its file, so its numbers must be
        // filled in before they are read.
        other.Identify();
        return other.m_identified && IsFile(other.m_dev, other.m_ino);
    }

private:
    void Identify() const
    {
        struct stat info;
        // An open descriptor keeps referring to the same file, so one successful fstat is enough;
        // a failed one is tried again next time. These writes take no lock of their own, hence the
        // rule about the table's lock.
        if (!m_identified && ::fstat(m_fd, &info) == 0) {
            m_dev = info.st_dev;
            m_ino = info.st_ino;
            m_identified = true;
        }
    }

    int m_fd;
    ce::DWORD m_access;
    ce::DWORD m_share;
    mutable dev_t m_dev = 0;
    mutable ino_t m_ino = 0;
    mutable bool m_identified = false;
};

// A folder read once at find-first; find-next only hands out the next record.
class FindListing final : public HandleObject
{
public:
    FindListing(uint64_t generation, std::vector<ce::CE_FIND_DATA> entries)
        : HandleObject(generation), m_entries(std::move(entries))
    {
    }
    bool Next(ce::CE_FIND_DATA& data)
    {
        // fetch_add gives each caller an index of its own, so two threads stepping through one
        // listing do not get the same record. Calls past the end raise the counter further and
        // still return false.
        const std::size_t index = m_next.fetch_add(1);
        if (index >= m_entries.size())
            return false;
        data = m_entries[index];
        return true;
    }

private:
    std::vector<ce::CE_FIND_DATA> m_entries;
    std::atomic<std::size_t> m_next{0};
};

// The root and the path are fixed at construction, so they can be read without a lock. The parts
// must arrive already folded, as no folding is done here.
class RegistryKey final : public HandleObject
{
public:
    RegistryKey(uint64_t generation, ce::HKEY root, std::vector<std::string> foldedPath)
        : HandleObject(generation), m_root(root), m_path(std::move(foldedPath))
    {
    }
    ce::HKEY Root() const { return m_root; }
    const std::vector<std::string>& Path() const { return m_path; }

private:
    ce::HKEY m_root;
    std::vector<std::string> m_path;
};

inline uint64_t HandleId(ce::HANDLE handle)
{
    // A handle is just the table's number in pointer form and must not be dereferenced; ToHandle
    // is the reverse.
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

inline ce::HANDLE ToHandle(uint64_t id)
{
    // Id 0 is what Add returns for a refused object, so it becomes the invalid handle. The braces
    // reject a build whose pointers are too narrow for the id.
    return id == 0 ? ce::INVALID_HANDLE_VALUE : reinterpret_cast<ce::HANDLE>(uintptr_t{id});
}

template <class T>
std::shared_ptr<T> DeviceSimulator::LiveHandle(ce::HANDLE handle,
                                               std::shared_ptr<const Connection>& connection)
{
    // The connection is handed back so the caller works with the same one the handle was checked
    // against, as CeWriteFile does when it pulls the plug.
    connection = Live();
    if (!connection)
        return nullptr;
    std::shared_ptr<T> object = m_handles.Get<T>(HandleId(handle));
    // A handle from before a reconnect may still be in the table, but its generation no longer
    // matches and it counts as dead.
    if (!object || object->Generation() != connection->Generation)
        return nullptr;
    return object;
}

} // namespace tervane::devsim
