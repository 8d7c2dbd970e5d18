// Finding files: a folder is read once, at find-first, and kept in the handle.
#include "devsim/device_simulator.h"

#include "devsim/device_errors.h"
#include "devsim/device_path.h"
#include "devsim/file_times.h"
#include "devsim/simulator_objects.h"
#include "devsim/wide_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tervane::devsim {

namespace {

// What a call answers while no device is there: ERROR_NOT_READY.
constexpr ce::DWORD kNotConnectedError = 21;

ce::CE_FIND_DATA MakeFindData(const Connection& connection, const struct stat& info, bool topLevel,
                              const std::string& name, const std::u16string& wide)
{
    // Value initialization zeroes the whole record, so a folder reports a size of 0 without a
    // branch of its own.
    ce::CE_FIND_DATA data{};
    data.dwFileAttributes = AttributesOf(connection, info, topLevel, name);
    data.ftCreationTime = ToFileTime(info.st_mtim);
    data.ftLastAccessTime = ToFileTime(info.st_atim);
    data.ftLastWriteTime = ToFileTime(info.st_mtim);
    if (!S_ISDIR(info.st_mode)) {
        const auto size = static_cast<uint64_t>(info.st_size);
        data.nFileSizeHigh = static_cast<ce::DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<ce::DWORD>(size & 0xFFFFFFFF);
    }
    // The inode number is cut to its low 32 bits, so on a host with larger numbers two files could
    // share a value.
    data.dwOID = static_cast<ce::DWORD>(info.st_ino);
    // The name and its closing zero must fit cFileName; callers have to see to that, as the length
    // is not tested here.
    std::copy(wide.begin(), wide.end(), data.cFileName);
    data.cFileName[wide.size()] = 0;
    return data;
}

ce::DWORD SetLastError(ce::DWORD error)
{
    // The code is handed back so that a caller can store and test it in one expression. Storing 0
    // clears the error of an earlier call.
    return SetDeviceError(error);
}

// The entries of folder matching pattern, in name order without regard to case.
bool ListFolder(const Connection& connection, const HostEntry& folder, const std::string& pattern,
                bool foldersOnly, std::vector<ce::CE_FIND_DATA>& entries)
{
    DIR* dir = ::opendir(folder.HostPath.c_str());
    if (dir == nullptr)
        return false;
    // By Windows custom "*.*" also matches names without a dot, so it is treated as "*".
    const bool matchAll = pattern == "*" || pattern == "*.*";
    // Sorting these pairs compares the folded names first and the real spelling second, which
    // gives a fixed order even to names that differ only in case.
    std::vector<std::pair<std::string, std::string>> names; // folded, as spelled
    while (const dirent* child = ::readdir(dir)) {
        const std::string name = child->d_name;
        // The type from readdir is only a first filter. Links and unknown types are kept, because
        // they may turn out to be folders once examined below.
        if (name == "." || name == ".." ||
            (foldersOnly && child->d_type != DT_DIR && child->d_type != DT_LNK &&
             child->d_type != DT_UNKNOWN))
            continue;
        if (!matchAll && !WildcardMatch(pattern, name))
            continue;
        names.emplace_back(FoldCase(name), name);
    }
    std::sort(names.begin(), names.end());

    // This descriptor belongs to dir and dies with closedir, so the folder must stay open until
    // the last fstatat.
    const int dirFd = ::dirfd(dir);
    entries.reserve(names.size());
    std::u16string wide;
    for (const auto& [folded, name] : names) {
        // A name that cannot be turned into a device name is left out of the listing.
        if (!ToDeviceName(name, wide))
            continue;
        struct stat info;
        if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue; // gone meanwhile
            ::closedir(dir);
            return false; // an entry that cannot be examined: the listing says nothing
        }
        // The first stat describes the link itself. Here the target's data replaces it, so the
        // device sees an ordinary file or folder; links that lead outside the root or to nothing
        // are left out.
        if (S_ISLNK(info.st_mode)) {
            const std::string hostPath = folder.HostPath + '/' + name;
            if (!StaysInsideRoot(connection, hostPath) || ::stat(hostPath.c_str(), &info) != 0)
                continue;
        }
        // Only now is the true type known for links and for entries readdir could not classify.
        if (foldersOnly && !S_ISDIR(info.st_mode))
            continue;
        entries.push_back(MakeFindData(connection, info, folder.IsRoot, name, wide));
    }
    ::closedir(dir);
    return true;
}

// A search path: a folder with a pattern as its last part, or one exact path. 0, or the error
// the device gives.
ce::DWORD Search(const Connection& connection, const std::string& path, bool foldersOnly,
                 std::vector<ce::CE_FIND_DATA>& entries)
{
    entries.clear();
    std::vector<std::string> parts;
    if (!SplitDevicePath(path, true, parts) || parts.empty())
        return ce::ERROR_PATH_NOT_FOUND;
    // Only the last part can act as a pattern. For \a\*.txt the pattern is *.txt and the folder
    // searched is \a, put together again from the remaining parts.
    if (HasWildcard(parts.back())) {
        const std::string pattern = parts.back();
        parts.pop_back();
        std::string folderPath;
        for (const std::string& part : parts)
            folderPath += '\\' + part;
        HostEntry folder;
        if (ResolveDevicePath(connection, folderPath, false, folder, LookUp::Direct) !=
                ResolveStatus::Ok ||
            !folder.Exists || !S_ISDIR(folder.Info.st_mode))
            return ce::ERROR_PATH_NOT_FOUND;
        if (!ListFolder(connection, folder, pattern, foldersOnly, entries))
            return ce::ERROR_ACCESS_DENIED;
        return 0;
    }
    HostEntry entry;
    std::u16string wide;
    if (ResolveDevicePath(connection, path, false, entry) != ResolveStatus::Ok || entry.IsRoot ||
        !Utf8ToWide(entry.Name, wide))
        return ce::ERROR_PATH_NOT_FOUND;
    if (!entry.Exists)
        return ce::ERROR_FILE_NOT_FOUND;
    // A file found by its exact path while only folders are wanted is no error: the search
    // succeeds with no entries.
    if (!foldersOnly || S_ISDIR(entry.Info.st_mode))
        entries.push_back(MakeFindData(connection, entry.Info, entry.IsTopLevel, entry.Name, wide));
    return 0;
}

// CeFindAllFiles fills only the fields its flags ask for.
void KeepAskedFields(ce::CE_FIND_DATA& data, ce::DWORD flags)
{
    // Fields not asked for are zeroed, so each record keeps its full size and layout whatever the
    // flags.
    if (!(flags & ce::FAF_ATTRIBUTES))
        data.dwFileAttributes = 0;
    if (!(flags & ce::FAF_CREATION_TIME))
        data.ftCreationTime = {};
    if (!(flags & ce::FAF_LASTACCESS_TIME))
        data.ftLastAccessTime = {};
    if (!(flags & ce::FAF_LASTWRITE_TIME))
        data.ftLastWriteTime = {};
    if (!(flags & ce::FAF_SIZE_HIGH))
        data.nFileSizeHigh = 0;
    if (!(flags & ce::FAF_SIZE_LOW))
        data.nFileSizeLow = 0;
    if (!(flags & ce::FAF_OID))
        data.dwOID = 0;
    if (!(flags & ce::FAF_NAME))
        std::fill(std::begin(data.cFileName), std::end(data.cFileName), 0);
}

} // namespace

bool DeviceSimulator::TakeFailedSearch(const std::string& path)
{
    // The remembered path is cleared whether it matches or not, so it affects just the next
    // search. After CeFindAllFiles fails on \a\* by a fault, the next find-first for \a\* is
    // denied as well, and the one after that is judged afresh.
    std::lock_guard lock(m_failedSearchMutex);
    const bool same = m_failedSearch == path;
    m_failedSearch.reset();
    return same;
}

ce::HANDLE DeviceSimulator::CeFindFirstFile(const ce::WCHAR* fileName, ce::CE_FIND_DATA* findData)
{
    std::string path;
    const auto connection = LiveWithPath(fileName, path);
    std::vector<ce::CE_FIND_DATA> entries;
    if (!connection || findData == nullptr) {
        SetLastError(kNotConnectedError);
        return ce::INVALID_HANDLE_VALUE;
    }
    // This runs as a statement of its own because, inside the condition below, a fault would skip
    // it and leave the remembered path in place.
    const bool failedJustBefore = TakeFailedSearch(path);
    if (m_faults.ShouldFail(FaultOp::Find) || failedJustBefore) {
        SetLastError(ce::ERROR_ACCESS_DENIED);
        return ce::INVALID_HANDLE_VALUE;
    }
    if (SetLastError(Search(*connection, path, false, entries)) != 0)
        return ce::INVALID_HANDLE_VALUE;
    // The search succeeded and stored 0, so the error for an empty result has to be set
    // afterwards. No handle is made in that case.
    if (entries.empty()) {
        SetLastError(ce::ERROR_NO_MORE_FILES);
        return ce::INVALID_HANDLE_VALUE;
    }
    auto listing = std::make_shared<FindListing>(connection->Generation, std::move(entries));
    // The list is known not to be empty, so this Next succeeds. The listing enters the table
    // afterwards, so no other call can take its first record.
    listing->Next(*findData);
    return ToHandle(m_handles.Add(std::move(listing)));
}

ce::BOOL DeviceSimulator::CeFindNextFile(ce::HANDLE find, ce::CE_FIND_DATA* findData)
{
    std::shared_ptr<const Connection> connection;
    const auto listing = LiveHandle<FindListing>(find, connection);
    if (!listing || findData == nullptr) {
        SetLastError(kNotConnectedError);
        return 0;
    }
    // The fault is tested before Next, so an injected failure uses up no record and a retry
    // continues where the listing stood.
    if (m_faults.ShouldFail(FaultOp::FindNext)) {
        SetLastError(ce::ERROR_ACCESS_DENIED);
        return 0;
    }
    if (!listing->Next(*findData)) {
        SetLastError(ce::ERROR_NO_MORE_FILES);
        return 0;
    }
    return 1;
}

ce::DWORD DeviceSimulator::CeGetLastError()
{
    return DeviceError();
}

ce::BOOL DeviceSimulator::CeFindClose(ce::HANDLE find)
{
    const auto connection = Live();
    // The listing leaves the table even if the device has gone or reconnected since; the caller is
    // then told InvalidHandle although its memory is freed.
    const auto listing = m_handles.Take<FindListing>(HandleId(find));
    if (!listing || !connection || listing->Generation() != connection->Generation) {
        SetLastError(device_error::InvalidHandle);
        return 0;
    }
    return 1;
}

ce::BOOL DeviceSimulator::CeFindAllFiles(const ce::WCHAR* path, ce::DWORD flags,
                                         ce::DWORD* foundCount, ce::CE_FIND_DATA** findDataArray)
{
    std::string utf8;
    const auto connection = LiveWithPath(path, utf8);
    std::vector<ce::CE_FIND_DATA> entries;
    if (!connection || foundCount == nullptr || findDataArray == nullptr) {
        SetLastError(connection ? device_error::InvalidParameter : kNotConnectedError);
        return 0;
    }
    TakeFailedSearch({}); // a listing in between: the one before is forgotten
    if (SetLastError(Search(*connection, utf8, (flags & ce::FAF_FOLDERS_ONLY) != 0, entries)) != 0)
        return 0;
    // The device steps through the folder as a find-first and find-nexts up to the end would,
    // so the search faults hit a whole listing too, counted as those calls.
    for (std::size_t i = 0; !entries.empty() && i <= entries.size(); ++i) {
        // The loop runs once more than there are entries: three records count as one Find and
        // three FindNext, the last being the call that would meet the end. An empty result asks
        // for no fault.
        if (m_faults.ShouldFail(i == 0 ? FaultOp::Find : FaultOp::FindNext)) {
            std::lock_guard lock(m_failedSearchMutex);
            // The path is kept so that a find-first for the same path directly afterwards fails as
            // well.
            m_failedSearch = utf8;
            SetLastError(ce::ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    *foundCount = static_cast<ce::DWORD>(entries.size());
    *findDataArray = nullptr;
    // No match is a success with a count of 0 and a null array, so there is nothing to free.
    if (entries.empty())
        return 1;
    // The block must come from malloc because CeRapiFreeBuffer returns it with free. The caller
    // owns it until then.
    auto* buffer =
        static_cast<ce::CE_FIND_DATA*>(std::malloc(entries.size() * sizeof(ce::CE_FIND_DATA)));
    if (buffer == nullptr)
        return 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        KeepAskedFields(entries[i], flags);
        buffer[i] = entries[i];
    }
    {
        std::lock_guard lock(m_buffersMutex);
        // The pointer is registered before it is handed out, since CeRapiFreeBuffer accepts only
        // addresses in this set.
        m_buffers.insert(buffer);
    }
    *findDataArray = buffer;
    return 1;
}

ce::HRESULT DeviceSimulator::CeRapiFreeBuffer(void* buffer)
{
    if (buffer == nullptr)
        return 0;
    {
        std::lock_guard lock(m_buffersMutex);
        // Erasing under the lock decides who frees: of two calls with the same pointer, only one
        // finds it, and the other gets the invalid-argument code. The free can then run outside
        // the lock.
        if (m_buffers.erase(buffer) == 0)
            return static_cast<ce::HRESULT>(0x80070057); // not one of ours
    }
    std::free(buffer);
    return 0;
}

} // namespace tervane::devsim
