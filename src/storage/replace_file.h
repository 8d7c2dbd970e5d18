// Writing a whole file so that a crash or a full disk never leaves half of it: the content goes
// to a temporary file beside the target, which is renamed over the target only when complete.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tervane::storage {

// The system's write(2) in a form that tests can replace.
using WriteCall = std::function<std::ptrdiff_t(int fd, const char* data, std::size_t size)>;
WriteCall SystemWrite();

// Writes all of data to fd, retrying after interruptions. False on an error, and also when a
// write takes nothing of a non-empty buffer, which would otherwise be retried for ever.
bool WriteFully(int fd, std::string_view data, const WriteCall& write = SystemWrite());

class ReplacingFile final
{
public:
    // Creates the temporary file beside path; Write and Commit fail when that was not possible.
    explicit ReplacingFile(std::string path, WriteCall write = SystemWrite());
    // Removes the temporary file unless Commit succeeded.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool Write(std::string_view data);
    // Puts the written content in place of the target. An existing target keeps its permission
    // bits. False when anything failed since the start; the target is then untouched.
    bool Commit();

private:
    void Discard();

    std::string m_path;
    std::string m_tempPath;
    WriteCall m_write;
    int m_fd = -1;
    bool m_failed = false;
};

// Replaces path by content; see ReplacingFile.
bool ReplaceFileContent(const std::string& path, std::string_view content);

} // namespace tervane::storage
