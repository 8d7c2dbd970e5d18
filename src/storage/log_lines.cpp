/*
 * Loads a whole text file into memory and cuts it into lines, or joins lines into one block and
 * hands that to ReplaceFileContent. Line ends are dropped on reading and written as CR LF, so a
 * file with other ends keeps its lines but not its bytes when it is read and written back.
 */
#include "storage/log_lines.h"

#include "storage/replace_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervane::storage {

namespace {

bool ReadWholeFile(const std::string& path, std::string& content, bool& missing)
{
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT counts as missing; a refused permission, for example, ends as Unreadable.
        missing = errno == ENOENT;
        return false;
    }
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // The size only sets the reservation; the loop below reads until end of file, whatever length
    // was reported.
    if (ok && info.st_size > 0)
        content.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
        } else if (got == 0) {
            break;
        } else {
            content.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    return ok;
}

// Lines end at CR LF, LF or a lone CR; a final line without an end still counts.
void SplitLines(const std::string& content, std::vector<std::string>& lines)
{
    size_t start = 0;
    const size_t size = content.size();
    for (size_t i = 0; i < size; ++i) {
        const char c = content[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.emplace_back(content, start, i - start);
        // Skips the LF of a pair, or "a\r\nb" would give an empty line between "a" and "b".
        if (c == '\r' && i + 1 < size && content[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // After a closing line end start equals size, so "a\r\n" gives one line and an empty file
    // gives none.
    if (start < size)
        lines.emplace_back(content, start, size - start);
}

} // namespace

ReadLinesResult ReadLogLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::string content;
    bool missing = false;
    if (!ReadWholeFile(path, content, missing))
        return missing ? ReadLinesResult::Missing : ReadLinesResult::Unreadable;
    SplitLines(content, lines);
    return ReadLinesResult::Ok;
}

bool WriteLogLines(const std::string& path, const std::vector<std::string>& lines)
{
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string content;
    content.reserve(size);
    for (const std::string& line : lines) {
        content += line;
        content += "\r\n";
    }
    return ReplaceFileContent(path, content);
}

} // namespace tervane::storage
