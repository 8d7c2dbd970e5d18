/*
 * Holds key/value pairs in the order they were added and turns them into text lines and back. Load
 * reads a whole file and hands it to Parse, while Save writes the escaped pairs to a temporary
 * file that takes the old one's place. Neither takes a lock, so a caller that loads, changes and
 * saves shared state needs to hold a LockFile around the whole sequence.
 */
#include "devsim/key_value_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tervane::devsim {

namespace {

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Reads an escape as a pair from left to right, so an escaped backslash followed by n gives a
// backslash and an n, not a line break. A lone backslash at the end is kept.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void KeyValueFile::Add(const std::string& key, const std::string& value)
{
    m_entries.emplace_back(key, value);
}

std::string KeyValueFile::Get(const std::string& key, const std::string& fallback) const
{
    for (const auto& [k, v] : m_entries) {
        if (k == key)
            return v;
    }
    return fallback;
}

bool KeyValueFile::Has(const std::string& key) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

std::vector<std::string> KeyValueFile::GetAll(const std::string& key) const
{
    std::vector<std::string> values;
    for (const auto& [k, v] : m_entries) {
        if (k == key)
            values.push_back(v);
    }
    return values;
}

bool KeyValueFile::Load(const std::string& path)
{
    m_entries.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return false;
    Parse(content.str());
    return true;
}

void KeyValueFile::Parse(const std::string& content)
{
    m_entries.clear();
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first equals sign, so "a=b=c" gives key "a" and value "b=c".
        const std::size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        m_entries.emplace_back(line.substr(0, equals), Unescape(line.substr(equals + 1)));
    }
}

bool KeyValueFile::Save(const std::string& path) const
{
    std::string data;
    for (const auto& [k, v] : m_entries)
        data += k + '=' + Escape(v) + '\n';
    // The temporary file sits beside the target because rename cannot cross file systems.
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file with mode 0600, so the mode is widened before the rename.
    const bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, data);
    // The close comes first so that the descriptor is released even after a failed write; the
    // rename runs only if everything before it worked.
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

LockFile::LockFile(const std::string& path)
    : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
{
    if (m_fd < 0)
        return;
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            // Makes Held return false and keeps the destructor from closing the descriptor again.
            m_fd = -1;
            return;
        }
    }
}

LockFile::~LockFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool MakeFolders(const std::string& folder)
{
    struct stat info;
    if (folder.empty() || ::stat(folder.c_str(), &info) == 0)
        return true;
    // Makes the parents first: for "/a/b" it handles "/a", then "/a/b". The test for a slash above
    // 0 ends the recursion below the root.
    const std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may create the folder after the stat.
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace tervane::devsim
