#include "device/device_fs.h"

#include "device/rapi_func.h"
#include "device/wide_text.h"

namespace tervane::device {

ce::DWORD DeviceAttributes(TRapiFunc& rapi, const std::string& path)
{
    std::u16string wide;
    // An unusable path gives the same value as a missing one, so callers need a single test for
    // both.
    if (!ToWidePath(path, wide))
        return ce::INVALID_FILE_ATTRIBUTES;
    return rapi.CeGetFileAttributes(wide.c_str());
}

bool DeviceExists(TRapiFunc& rapi, const std::string& path)
{
    return DeviceAttributes(rapi, path) != ce::INVALID_FILE_ATTRIBUTES;
}

bool DeviceIsFolder(TRapiFunc& rapi, const std::string& path)
{
    // Read once and tested twice: the failure value has the directory bit set, so without the
    // first test a missing path would count as a folder.
    const ce::DWORD attributes = DeviceAttributes(rapi, path);
    return attributes != ce::INVALID_FILE_ATTRIBUTES &&
           (attributes & ce::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DeviceSetAttributes(TRapiFunc& rapi, const std::string& path, ce::DWORD attributes)
{
    std::u16string wide;
    // The && keeps the device call from running with a path that was not converted.
    return ToWidePath(path, wide) && rapi.CeSetFileAttributes(wide.c_str(), attributes) != 0;
}

bool DeviceDeleteFile(TRapiFunc& rapi, const std::string& path)
{
    std::u16string wide;
    return ToWidePath(path, wide) && rapi.CeDeleteFile(wide.c_str()) != 0;
}

bool DeviceCreateDirectory(TRapiFunc& rapi, const std::string& path)
{
    std::u16string wide;
    return ToWidePath(path, wide) && rapi.CeCreateDirectory(wide.c_str(), nullptr) != 0;
}

bool DeviceRemoveDirectory(TRapiFunc& rapi, const std::string& path)
{
    std::u16string wide;
    return ToWidePath(path, wide) && rapi.CeRemoveDirectory(wide.c_str()) != 0;
}

bool DeviceMoveFile(TRapiFunc& rapi, const std::string& from, const std::string& to)
{
    std::u16string wideFrom;
    std::u16string wideTo;
    return ToWidePath(from, wideFrom) && ToWidePath(to, wideTo) &&
           rapi.CeMoveFile(wideFrom.c_str(), wideTo.c_str()) != 0;
}

ce::HANDLE DeviceOpenForRead(TRapiFunc& rapi, const std::string& path)
{
    std::u16string wide;
    if (!ToWidePath(path, wide))
        return ce::INVALID_HANDLE_VALUE;
    return rapi.CeCreateFile(wide.c_str(), ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr,
                             ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL, nullptr);
}

ce::HANDLE DeviceCreateForWrite(TRapiFunc& rapi, const std::string& path)
{
    std::u16string wide;
    if (!ToWidePath(path, wide))
        return ce::INVALID_HANDLE_VALUE;
    // CREATE_ALWAYS empties an existing file as soon as it is opened, before anything is written.
    return rapi.CeCreateFile(wide.c_str(), ce::GENERIC_WRITE, ce::FILE_SHARE_READ, nullptr,
                             ce::CREATE_ALWAYS, ce::FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool DeviceFileEntry(TRapiFunc& rapi, const std::string& path, DeviceEntry& entry)
{
    std::u16string wide;
    if (!ToWidePath(path, wide))
        return false;
    constexpr ce::DWORD kFields =
        ce::FAF_ATTRIBUTES | ce::FAF_LASTWRITE_TIME | ce::FAF_SIZE_HIGH | ce::FAF_SIZE_LOW;
    ce::DWORD count = 0;
    ce::CE_FIND_DATA* found = nullptr;
    if (rapi.CeFindAllFiles(wide.c_str(), kFields, &count, &found) == 0)
        return false;
    const bool one = count == 1 && found != nullptr &&
                     (found->dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (one) {
        entry.Attributes = found->dwFileAttributes;
        entry.LastWriteTime = found->ftLastWriteTime;
        entry.Size = static_cast<uint64_t>(found->nFileSizeHigh) << 32 | found->nFileSizeLow;
    }
    if (found != nullptr)
        rapi.CeRapiFreeBuffer(found);
    return one;
}

bool DeviceListFolder(TRapiFunc& rapi, const std::string& folder, std::vector<DeviceEntry>& entries)
{
    // Cleared before the first return, so a bad path does not leave the entries of an earlier
    // call.
    entries.clear();
    std::u16string pattern;
    if (!ToWidePath(DeviceChildPath(folder, "*.*"), pattern))
        return false;

    ce::CE_FIND_DATA data{};
    const ce::HANDLE find = rapi.CeFindFirstFile(pattern.c_str(), &data);
    // No search was opened, so there is nothing to close on this way out.
    if (find == ce::INVALID_HANDLE_VALUE)
        return true;

    bool complete = true;
    do {
        DeviceEntry entry;
        if (!FromWideBuffer(data.cFileName, entry.Name)) {
            complete = false;
            // In a do-while loop, continue goes to the condition, so CeFindNextFile still moves on
            // to the next entry.
            continue;
        }
        if (entry.Name == "." || entry.Name == "..")
            continue;
        // A name with a backslash would make DeviceChildPath point at some other place, so the
        // entry is left out and the listing is marked incomplete.
        if (!IsSingleDeviceName(entry.Name)) {
            complete = false;
            continue;
        }
        entry.Attributes = data.dwFileAttributes;
        entry.CreationTime = data.ftCreationTime;
        entry.LastWriteTime = data.ftLastWriteTime;
        // The cast must come before the shift, because shifting a 32-bit value by 32 is undefined.
        entry.Size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        entries.push_back(std::move(entry));
    } while (rapi.CeFindNextFile(find, &data) != 0);
    rapi.CeFindClose(find);
    return complete;
}

std::string DeviceChildPath(const std::string& folder, const std::string& name)
{
    // The root "\" and "a" give "\a", not "\\a"; an empty folder also gives "\a", through the line
    // below.
    if (!folder.empty() && folder.back() == '\\')
        return folder + name;
    return folder + '\\' + name;
}

bool IsSingleDeviceName(const std::string& name)
{
    // An embedded null character would end the path early once it is passed on through c_str().
    return !name.empty() && name != "." && name != ".." && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace tervane::device
