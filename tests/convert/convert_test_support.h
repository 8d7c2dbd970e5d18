// Temporary folders, whole-file reads and writes, and the component's path in the build.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tervane::convert::test {

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tervane-convert-XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The folder the build puts programs and libraries in: TERVANE_BIN_DIR, else the test
// program's own folder, which is the same one.
inline std::filesystem::path BinDir()
{
    if (const char* dir = std::getenv("TERVANE_BIN_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

inline std::string ComponentPath()
{
    return (BinDir() / "libtervane-convert.so").string();
}

} // namespace tervane::convert::test
