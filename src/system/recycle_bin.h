// Where deleted and overwritten PC files go when a job keeps them.
#pragma once

#include <string>

namespace tervane::system {

class RecycleBin
{
public:
    virtual ~RecycleBin() = default;
    // Moves the file or folder at path out of the way; true on success.
    virtual bool MoveToTrash(const std::string& path) = 0;
};

// The desktop's trash (freedesktop.org Trash).
class DesktopRecycleBin final : public RecycleBin
{
public:
    bool MoveToTrash(const std::string& path) override;
};

// A plain folder standing in for the trash: files keep their names, a name already there gets
// a number appended.
class FolderRecycleBin final : public RecycleBin
{
public:
    explicit FolderRecycleBin(std::string folder) : m_folder(std::move(folder)) {}
    bool MoveToTrash(const std::string& path) override;
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
};

} // namespace tervane::system
