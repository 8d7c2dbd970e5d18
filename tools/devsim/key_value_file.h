// The small text files of the simulator's state: "Key=value" lines, a key may repeat, values
// escaped so that any text fits on one line. Written to a temporary file and renamed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tervane::devsim {

class KeyValueFile final
{
public:
    void Add(const std::string& key, const std::string& value);
    // The first value of key, or fallback.
    std::string Get(const std::string& key, const std::string& fallback = std::string()) const;
    bool Has(const std::string& key) const;
    std::vector<std::string> GetAll(const std::string& key) const;

    // False when the file cannot be read (a missing file included).
    bool Load(const std::string& path);
    // Reads the lines of an already read file.
    void Parse(const std::string& content);
    // Replaces the file atomically.
    bool Save(const std::string& path) const;

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

// Holds an exclusive flock on a lock file for the lifetime of the object.
class LockFile final
{
public:
    explicit LockFile(const std::string& path);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool MakeFolders(const std::string& folder);

} // namespace tervane::devsim
