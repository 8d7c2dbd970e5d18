#include "common/path_names.h"

#include "common/device_case.h"
#include "common/text_utils.h"

#include <algorithm>
#include <string_view>

namespace tervane::common {

namespace {

constexpr char kPcSeparator = '/';
constexpr char kDeviceSeparator = '\\';

std::string Replaced(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// An empty path gains the separator here and so becomes a root; the PC variant has to test for
// empty before calling.
std::string IncludeTrailing(const std::string& path, char separator)
{
    if (!path.empty() && path.back() == separator)
        return path;
    return path + separator;
}

// Strips a whole run of separators: "/a//" gives "/a". A path of nothing but separators, such as
// "///", shrinks to one, so the root is not lost.
std::string ExcludeTrailing(const std::string& path, char separator)
{
    const auto last = path.find_last_not_of(separator);
    if (last == std::string::npos)
        return path.empty() ? path : std::string(1, separator);
    return path.substr(0, last + 1);
}

std::string WithoutLeading(const std::string& name, char separator)
{
    const auto first = name.find_first_not_of(separator);
    return first == std::string::npos ? std::string() : name.substr(first);
}

std::string FileNameOf(const std::string& path, char separator)
{
    const std::string trimmed = ExcludeTrailing(path, separator);
    const auto pos = trimmed.rfind(separator);
    return pos == std::string::npos ? trimmed : trimmed.substr(pos + 1);
}

// For "/a/b/" the trimmed text is "/a/b", the last separator is at 2, and "/a/" is trimmed to
// "/a". Cutting after the separator, not before it, lets "/a" yield the root "/" instead of an
// empty text.
std::string ParentOf(const std::string& path, char separator)
{
    const std::string trimmed = ExcludeTrailing(path, separator);
    const auto pos = trimmed.rfind(separator);
    // A trimmed path of one character is either the root or a one-letter name, and neither has a
    // parent.
    if (pos == std::string::npos || trimmed.size() == 1)
        return {};
    return ExcludeTrailing(trimmed.substr(0, pos + 1), separator);
}

bool IsSingleComponent(const std::string& name, char separator)
{
    // std::string can hold a NUL, but a C-string call would end the name there and use a different
    // one.
    return !name.empty() && name != "." && name != ".." &&
           name.find(separator) == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

std::string RelNameToNative(const std::string& relName)
{
    return Replaced(relName, kDeviceSeparator, kPcSeparator);
}

std::string NativeToRelName(const std::string& nativeRel)
{
    return Replaced(nativeRel, kPcSeparator, kDeviceSeparator);
}

std::string JoinPcPath(const std::string& pcFolder, const std::string& relName)
{
    const std::string name = WithoutLeading(relName, kDeviceSeparator);
    if (name.empty())
        return pcFolder;
    // An empty folder adds no separator, so the result stays relative instead of starting at the
    // root.
    return IncludeTrailingPcSeparator(pcFolder) + RelNameToNative(name);
}

bool TryJoinPcPath(const std::string& pcFolder, const std::string& relName, std::string& out)
{
    // The check sees the name before leading backslashes are dropped, so "\a" is refused here
    // although JoinPcPath alone accepts it.
    if (!IsSafeRelName(relName))
        return false;
    out = JoinPcPath(pcFolder, relName);
    return true;
}

std::string JoinDevicePath(const std::string& deviceFolder, const std::string& relName)
{
    const std::string name = WithoutLeading(relName, kDeviceSeparator);
    if (name.empty())
        return deviceFolder;
    return IncludeTrailingDeviceSeparator(deviceFolder) + name;
}

bool IsSafeRelName(const std::string& relName)
{
    if (relName.empty())
        return true;
    std::string::size_type start = 0;
    while (true) {
        const auto pos = relName.find(kDeviceSeparator, start);
        const std::string part =
            relName.substr(start, pos == std::string::npos ? pos : pos - start);
        // Tested against the PC rules although the split is at backslashes: a '/' inside a part
        // would act as a separator after conversion. A trailing backslash leaves an empty last
        // part, which is refused too.
        if (!IsSinglePcComponent(part))
            return false;
        if (pos == std::string::npos)
            return true;
        start = pos + 1;
    }
}

std::string IncludeTrailingPcSeparator(const std::string& path)
{
    return path.empty() ? path : IncludeTrailing(path, kPcSeparator);
}

std::string IncludeTrailingDeviceSeparator(const std::string& path)
{
    return IncludeTrailing(path, kDeviceSeparator);
}

std::string ExcludeTrailingPcSeparator(const std::string& path)
{
    return ExcludeTrailing(path, kPcSeparator);
}

std::string ExcludeTrailingDeviceSeparator(const std::string& path)
{
    return ExcludeTrailing(path, kDeviceSeparator);
}

bool IsSinglePcComponent(const std::string& name)
{
    return IsSingleComponent(name, kPcSeparator);
}

bool IsSingleDeviceComponent(const std::string& name)
{
    return IsSingleComponent(name, kDeviceSeparator);
}

bool DeviceCanHoldName(const std::string& name)
{
    if (!IsSingleDeviceComponent(name))
        return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("/:*?\"<>|").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

bool DeviceCanHoldPath(const std::string& path)
{
    if (path.empty() || path[0] != kDeviceSeparator)
        return false;
    size_t start = 1;
    while (start < path.size()) {
        size_t end = path.find(kDeviceSeparator, start);
        if (end == std::string::npos)
            end = path.size();
        if (!DeviceCanHoldName(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

bool IsSameOrBelowDevicePath(std::string_view path, std::string_view folder)
{
    // The device's folding keeps each character's length in bytes, so a prefix folds alike.
    if (path.size() < folder.size() || !SameTextDeviceCase(path.substr(0, folder.size()), folder))
        return false;
    return folder.empty() || path.size() == folder.size() ||
           path[folder.size()] == kDeviceSeparator;
}

std::string PcFileName(const std::string& path)
{
    return FileNameOf(path, kPcSeparator);
}

std::string PcParentFolder(const std::string& path)
{
    return ParentOf(path, kPcSeparator);
}

std::string DeviceFileName(const std::string& path)
{
    return FileNameOf(path, kDeviceSeparator);
}

std::string DeviceParentFolder(const std::string& path)
{
    return ParentOf(path, kDeviceSeparator);
}

} // namespace tervane::common
