// A fresh folder under the system's temporary folder for the record and log tests, removed with
// everything in it afterwards, plus small file helpers.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tervane::storage::test {

class RecordsTempFolder
{
public:
    RecordsTempFolder()
    {
        std::string pattern = std::filesystem::temp_directory_path() / "tervane-records-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~RecordsTempFolder()
    {
        std::error_code ignored;
        // Give back write rights first, so that what a test made read-only can be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (!it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(m_path, ignored);
    }
    RecordsTempFolder(const RecordsTempFolder&) = delete;
    RecordsTempFolder& operator=(const RecordsTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace tervane::storage::test
