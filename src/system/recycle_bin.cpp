#include "system/recycle_bin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <filesystem>
#include <system_error>

namespace tervane::system {

bool DesktopRecycleBin::MoveToTrash(const std::string& path)
{
    const QString source = QString::fromStdString(path);
    QString inTrash;
    if (!QFile::moveToTrash(source, &inTrash))
        return false;
    if (QFileInfo(inTrash).isAbsolute())
        return true;
    // Without a trash folder it could make, Qt reports success with a path relative to the
    // working folder, where the file now lies: it goes back, and the trash counts as unusable.
    const QString info =
        QStringLiteral("info/") + QFileInfo(inTrash).fileName() + QStringLiteral(".trashinfo");
    if (QFile::rename(inTrash, source))
        QFile::remove(info);
    const QFileInfo filesFolder(inTrash);
    QDir().rmdir(filesFolder.path()); // only when empty
    QDir().rmdir(QStringLiteral("info"));
    return false;
}

bool FolderRecycleBin::MoveToTrash(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path source(path);
    // symlink_status looks at the link itself, so a link with a missing target can still be moved.
    if (!fs::exists(fs::symlink_status(source, error)))
        return false;
    fs::create_directories(m_folder, error);
    const fs::path folder(m_folder);
    const std::string stem = source.stem().string();
    const std::string extension = source.extension().string();
    fs::path target = folder / source.filename();
    // With a.txt and a (2).txt taken, the loop ends at a (3).txt.
    for (int number = 2; fs::exists(fs::symlink_status(target, error)); ++number)
        target = folder / (stem + " (" + std::to_string(number) + ")" + extension);
    fs::rename(source, target, error);
    if (!error)
        return true;
    if (error != std::errc::cross_device_link || fs::is_directory(source))
        return false;
    // Another file system: copy, then remove the original.
    error.clear();
    fs::copy_file(source, target, error);
    if (error)
        return false;
    // If the original cannot be removed, the copy is withdrawn, so that failure leaves the file in
    // one place.
    if (!fs::remove(source, error)) {
        fs::remove(target, error);
        return false;
    }
    return true;
}

} // namespace tervane::system
