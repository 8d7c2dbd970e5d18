// An exclusive advisory lock on a file that writers replace by renaming a new file over it.
// The lock is taken on the file itself; when the name no longer leads to the locked file once
// the lock is granted (another writer replaced or removed it meanwhile), it is taken again on
// what the name leads to now. So a read-change-replace done while holding it never loses
// another holder's change, and no lock file is left beside the data.
#pragma once

#include <string>

namespace tervane::storage {

class FileLock final
{
public:
    enum class Result
    {
        Held,
        Missing, // no such file, and it was not to be created
        Failed,  // the file could not be opened or created
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits for the lock. createMissing: an empty file is created when there is none.
    Result Acquire(const std::string& path, bool createMissing);
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace tervane::storage
