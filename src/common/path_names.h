// The one place that converts between native PC paths ('/' on Linux) and the backslash names
// the records, job files and the device use. Nothing else splices separators.
#pragma once

#include <string>
#include <string_view>

namespace tervane::common {

// "a\b" -> "a/b" (native separators).
std::string RelNameToNative(const std::string& relName);
// "a/b" -> "a\b".
std::string NativeToRelName(const std::string& nativeRel);

// PC folder + relative backslash name -> native path. The folder may or may not end with '/';
// leading backslashes of the name are dropped; an empty name gives the folder as it is.
std::string JoinPcPath(const std::string& pcFolder, const std::string& relName);
// As JoinPcPath, but refuses (false, out untouched) a name that IsSafeRelName refuses, so that a
// name from the device can never reach outside the folder.
bool TryJoinPcPath(const std::string& pcFolder, const std::string& relName, std::string& out);
// Device folder + relative backslash name -> device path, one backslash between them; an empty
// name gives the folder as it is.
std::string JoinDevicePath(const std::string& deviceFolder, const std::string& relName);

// True for the empty name and for names whose every backslash-separated part is a single PC
// component (so no empty parts, no "." or "..", no '/').
bool IsSafeRelName(const std::string& relName);

// Adds a trailing separator when missing ('/' for PC paths, '\' for device paths). An empty PC
// path stays empty (it must not turn into the root); an empty device path is the device root.
// Removing keeps a lone root separator.
std::string IncludeTrailingPcSeparator(const std::string& path);
std::string IncludeTrailingDeviceSeparator(const std::string& path);
std::string ExcludeTrailingPcSeparator(const std::string& path);
std::string ExcludeTrailingDeviceSeparator(const std::string& path);

// True when name is usable as one component of a PC path: not empty, not "." or "..", no '/'
// and no NUL.
bool IsSinglePcComponent(const std::string& name);
// The same for a device path: not empty, not "." or "..", no '\' and no NUL.
bool IsSingleDeviceComponent(const std::string& name);
// A name the device file system can hold: a single device component without the characters it
// refuses (/ : * ? " < > | and control characters).
bool DeviceCanHoldName(const std::string& name);
// A device folder path the device can hold: "\" followed by such names joined by backslashes
// (a trailing backslash allowed); "\" alone is the device's root.
bool DeviceCanHoldPath(const std::string& path);
// True when path is folder or lies below it; both are device paths or relative names
// (backslashes), ASCII case ignored. The empty folder holds every path.
bool IsSameOrBelowDevicePath(std::string_view path, std::string_view folder);

// The last component and the folder before it (without a trailing separator, except a lone
// root), for either kind of separator. Trailing separators of the path are ignored; the root
// itself has neither.
std::string PcFileName(const std::string& path);
std::string PcParentFolder(const std::string& path);
std::string DeviceFileName(const std::string& path);
std::string DeviceParentFolder(const std::string& path);

} // namespace tervane::common
