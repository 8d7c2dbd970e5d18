/*
 * Maps the data directory to paths and looks after its folders. Each device has a folder under the
 * root, named by DeviceFolderName and recognised by a marker file inside it; the settings, log,
 * working folder and run lock lie beside these folders. SelectDevice creates a folder and its
 * marker, ListDeviceFolders finds them again and DeleteDeviceRecords removes them.
 * PrepareWorkFolder leaves the working folder alone while a run holds the lock.
 */
#include "storage/datadir.h"

#include "common/text_utils.h"
#include "storage/job_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tervane::storage {

namespace {

// Names the data directory uses for itself; a device of such a name would share or break them
// (the working folder is emptied at every start).
constexpr std::array<const char*, 5> kReservedNames = {
    "temp", "tervane.ini", "tervane.log", "tervane.log.bak", kRunLockFileName};

bool IsReservedName(const std::string& name)
{
    // ASCII case is ignored, so "Temp" is reserved as well as "temp".
    return std::any_of(kReservedNames.begin(), kReservedNames.end(), [&](const char* reserved) {
        return common::SameTextAsciiNoCase(name, reserved);
    });
}

bool IsContinuationByte(char c)
{
    // In UTF-8 every byte of a character after its first has the form 10xxxxxx. For 0xC3 0xA9 the
    // test is false for the first byte and true for the second.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           common::SameTextAsciiNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool IsRealDirectory(const std::string& path)
{
    // lstat sees the link itself, so a link to a folder is not a real directory here.
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CanOpenFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    // A folder can also be opened read-only, so the successful open alone does not prove that this
    // is a file.
    const bool isFile = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    return isFile;
}

// An empty file, replacing any earlier one. A symbolic link in its place is replaced, never
// followed, so the marker cannot truncate a file elsewhere.
bool CreateEmptyFile(const std::string& path)
{
    struct stat info{};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        ::unlink(path.c_str());
    // If a link appears after the check above, O_NOFOLLOW makes the open fail instead of
    // truncating the link's target.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool HoldsJobFiles(const std::string& folder)
{
    std::error_code ec;
    // An error ends the loop, so a folder that cannot be read counts as holding no job files.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) &&
            EndsWithNoCase(it->path().filename().string(), kJobFileExtension))
            return true;
    }
    return false;
}

// Deletes what it may below folder, then folder itself. Read-only files stay, and so do the
// folders holding them; links are removed as links.
void DeleteTreeKeepingReadOnly(const std::string& folder)
{
    // The names are collected first, so that deleting does not disturb a listing still in
    // progress.
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    for (const fs::path& entry : entries) {
        struct stat info{};
        if (::lstat(entry.c_str(), &info) != 0)
            continue;
        // unlink depends on the folder's permissions, not the file's, and would remove a read-only
        // file too; hence the test of the owner's write bit. The rmdir at the end then fails on a
        // folder that still holds something, which keeps it.
        if (S_ISDIR(info.st_mode))
            DeleteTreeKeepingReadOnly(entry.string());
        else if (S_ISLNK(info.st_mode) || (info.st_mode & S_IWUSR) != 0)
            ::unlink(entry.c_str());
    }
    ::rmdir(folder.c_str());
}

// Holds the run lock for as long as it lives when no run holds it; the lock file is created as
// a run would create it. A lock file that cannot be opened means no run can hold it either.
class RunLockProbe final
{
public:
    explicit RunLockProbe(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (m_fd < 0)
            return;
        int rc;
        do {
            // LOCK_NB makes the call return at once when another holder has the lock; only an
            // interrupted call is repeated.
            rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        // Only EWOULDBLOCK means that someone else holds the lock. Other errors count as no active
        // run.
        m_busy = rc != 0 && errno == EWOULDBLOCK;
    }
    ~RunLockProbe()
    {
        // Closing the descriptor also releases the lock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    RunLockProbe(const RunLockProbe&) = delete;
    RunLockProbe& operator=(const RunLockProbe&) = delete;

    bool RunActive() const { return m_busy; }

private:
    int m_fd;
    bool m_busy = false;
};

} // namespace

std::string DeviceFolderName(const std::string& deviceName)
{
    std::string name = deviceName;
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Separators and control characters would break the path or the listing: "a/b" becomes
        // "a_b". Bytes from 0x80 up pass, which keeps UTF-8 text whole.
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            c = '_';
    }
    // The result is never empty, "." or "..", which would lead to the root or its parent. A
    // reserved "temp" becomes "temp_".
    if (name.empty())
        name = "_";
    else if (name == "." || name == ".." || IsReservedName(name))
        name += '_';
    if (name.size() > kMaxDeviceFolderBytes) {
        // name[cut] is the first byte to be dropped. If it is the second byte of a two-byte
        // character, cut moves back by one and the whole character goes.
        size_t cut = kMaxDeviceFolderBytes;
        while (cut > 0 && IsContinuationByte(name[cut]))
            --cut;
        // cut reaches 0 only when no character start was found, as in text that is not UTF-8; the
        // name is then cut at the plain limit.
        name.resize(cut > 0 ? cut : kMaxDeviceFolderBytes);
    }
    return name;
}

std::string StripFirstAmpersand(const std::string& caption)
{
    std::string result = caption;
    const size_t at = result.find('&');
    // Only the first one goes: "&A&B" becomes "A&B".
    if (at != std::string::npos)
        result.erase(at, 1);
    return result;
}

DataDir::DataDir(std::string root) : m_root(std::move(root))
{
    // The path methods append names directly and rely on this slash. An empty root stays empty,
    // which makes the paths relative.
    if (!m_root.empty() && m_root.back() != '/')
        m_root += '/';
}

std::string DataDir::SettingsPath() const
{
    return m_root + kSettingsFileName;
}

std::string DataDir::SessionLogPath() const
{
    return m_root + kSessionLogFileName;
}

std::string DataDir::WorkFolderPath() const
{
    return m_root + kWorkFolderName;
}

std::string DataDir::DeviceFolder(const std::string& deviceName) const
{
    return m_root + DeviceFolderName(deviceName);
}

std::string DataDir::DeviceMarkerPath(const std::string& deviceName) const
{
    return DeviceFolder(deviceName) + "/" + kDeviceMarkerName;
}

std::string DataDir::RunLockPath() const
{
    return m_root + kRunLockFileName;
}

void DataDir::PrepareWorkFolder() const
{
    // The probe lives until the function returns, so when it got the lock, no run can take it
    // while the folder is being emptied.
    const RunLockProbe probe(RunLockPath());
    if (probe.RunActive())
        return; // its staged files are in use
    const std::string work = WorkFolderPath();
    struct stat info{};
    if (::lstat(work.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        ::unlink(work.c_str()); // never empty a folder elsewhere
    if (IsRealDirectory(work)) {
        common::CompleteDeleteDirFiles(work, false);
        return;
    }
    std::error_code ec;
    // A failure is not reported here; WorkFolder tries again and returns an empty string if there
    // is still no folder.
    fs::create_directories(work, ec);
}

std::string DataDir::WorkFolder() const
{
    const std::string work = WorkFolderPath();
    std::error_code ec;
    if (!fs::is_directory(work, ec))
        fs::create_directories(work, ec);
    // The folder itself is checked again instead of relying on the error code of its creation.
    return fs::is_directory(work, ec) ? work : std::string();
}

DataDirStatus DataDir::ListDeviceFolders(std::vector<std::string>& names) const
{
    names.clear();
    DataDirStatus status;
    std::error_code ec;
    // A root that cannot be read ends the loop at once and gives an empty list with the default
    // status.
    for (fs::directory_iterator it(m_root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // This test follows links, so a link to a device folder is listed too.
        if (!it->is_directory(typeError))
            continue;
        const std::string folder = it->path().string();
        const std::string marker = folder + "/" + kDeviceMarkerName;
        // A folder with job files but no usable marker is adopted by giving it one; a folder with
        // neither is not a device.
        if (!CanOpenFile(marker)) {
            if (!HoldsJobFiles(folder))
                continue;
            if (!CreateEmptyFile(marker)) {
                // Leaves the loop but not the function, so the names found so far are still sorted
                // and returned with the failure.
                status = {false, kMessageCannotCreate, marker};
                break;
            }
        }
        names.push_back(it->path().filename().string());
    }
    // Directory order means nothing on this system; the menu lists devices by name.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int byCase = common::CompareTextAsciiNoCase(a, b);
        // Names that differ only in case are ordered by their bytes, so "PDA" comes before "pda"
        // in every listing.
        return byCase != 0 ? byCase < 0 : a < b;
    });
    return status;
}

DataDirStatus DataDir::SelectDevice(const std::string& deviceName, std::string& deviceFolder) const
{
    deviceFolder = DeviceFolder(deviceName);
    std::error_code ec;
    // deviceFolder is already set at this point, so the caller has the path even when creating it
    // fails.
    if (!fs::is_directory(deviceFolder, ec)) {
        fs::create_directories(deviceFolder, ec);
        if (!fs::is_directory(deviceFolder, ec))
            return {false, kMessageCannotCreate, deviceFolder};
    }
    const std::string marker = deviceFolder + "/" + kDeviceMarkerName;
    if (!CreateEmptyFile(marker))
        return {false, kMessageCannotCreate, marker};
    return {};
}

void DataDir::DeleteDeviceRecords(const std::string& deviceName) const
{
    // Without this test an empty name would turn into the folder "_" and delete that one.
    if (deviceName.empty() || deviceName == kNoDeviceName)
        return;
    const std::string folder = DeviceFolder(deviceName);
    struct stat info{};
    if (::lstat(folder.c_str(), &info) != 0)
        return;
    // For a link only the link goes and its target stays. Anything else of that name, such as a
    // plain file, is left alone.
    if (S_ISDIR(info.st_mode))
        DeleteTreeKeepingReadOnly(folder);
    else if (S_ISLNK(info.st_mode))
        ::unlink(folder.c_str());
}

} // namespace tervane::storage
