// Writing a whole file so that a crash or a full disk never leaves half of it: the content goes
// to a temporary file beside the target, which is renamed over the target only when complete.
#pragma once

#include <string>
#include <string_view>

namespace tervane::storage {

class ReplacingFile final
{
public:
    // Creates the temporary file beside path; Write and Commit fail when that was not possible.
    explicit ReplacingFile(std::string path);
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
    int m_fd = -1;
    bool m_failed = false;
};

// Replaces path by content; see ReplacingFile.
bool ReplaceFileContent(const std::string& path, std::string_view content);

} // namespace tervane::storage
