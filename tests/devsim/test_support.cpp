/*
 * Gives the tests a throwaway folder, text conversion that throws on bad input, access to host
 * files, and environment variables that are put back. TempFolder and ScopedEnv do their work in
 * the constructor and undo it in the destructor, so their lifetime has to span the code that
 * relies on them. The remaining functions keep no state between calls.
 */
#include "test_support.h"

#include "devsim/wide_text.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tervane::devsim::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "tervane-devsim-test-XXXXXX").string();
    // mkdtemp writes the unique name over the six X's in place, so it needs the writable buffer of
    // pattern, which afterwards holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The iterator enters a folder on increment, after the loop body has run, so a folder without
    // owner rights gets them before it is read.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Changing permissions follows links, so without this test a link would alter its target,
        // possibly outside the temporary folder.
        if (!it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_path, ignored);
}

std::u16string Wide(const std::string& utf8)
{
    std::u16string wide;
    if (!Utf8ToWide(utf8, wide))
        throw std::runtime_error("not UTF-8");
    return wide;
}

std::string Narrow(const char16_t* wide)
{
    std::string utf8;
    WideToUtf8(wide, 1000, utf8);
    return utf8;
}

void WriteHostFile(const std::string& path, const std::string& content)
{
    // Creates missing parent folders first, because ofstream creates the file but not the folders
    // above it.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool HostExists(const std::string& path)
{
    struct stat info;
    // lstat looks at the link itself, so a symbolic link counts as existing even when its target
    // is gone.
    return ::lstat(path.c_str(), &info) == 0;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name)
{
    if (const char* old = std::getenv(name)) {
        m_had = true;
        // Copied into a string before the variable is changed, since setenv or unsetenv may
        // invalidate the pointer from getenv.
        m_old = old;
    }
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

std::string BinDir()
{
    const char* dir = std::getenv("TERVANE_BIN_DIR");
    return dir ? std::string(dir) : std::string();
}

} // namespace tervane::devsim::testing
