// The one place that converts between native PC paths ('/' on Linux) and the backslash names
// the records, job files and the device use. Nothing else splices separators.
#pragma once

#include <string>

namespace tervane::common {

// "a\b" -> "a/b" (native separators).
std::string RelNameToNative(const std::string& relName);
// "a/b" -> "a\b".
std::string NativeToRelName(const std::string& nativeRel);

// PC folder + relative backslash name -> native path. The folder may or may not end with '/'.
std::string JoinPcPath(const std::string& pcFolder, const std::string& relName);
// Device folder + relative backslash name -> device path, one backslash between them.
std::string JoinDevicePath(const std::string& deviceFolder, const std::string& relName);

// Adds a trailing separator when missing ('/' for PC paths, '\' for device paths).
std::string IncludeTrailingPcSeparator(const std::string& path);
std::string IncludeTrailingDeviceSeparator(const std::string& path);
std::string ExcludeTrailingPcSeparator(const std::string& path);
std::string ExcludeTrailingDeviceSeparator(const std::string& path);

// True when name is usable as one component of a PC path: not empty, not "." or "..", no '/'
// and no NUL.
bool IsSinglePcComponent(const std::string& name);

// The last component and the part before it, for either kind of separator.
std::string PcFileName(const std::string& path);
std::string PcParentFolder(const std::string& path);
std::string DeviceFileName(const std::string& path);
std::string DeviceParentFolder(const std::string& path);

} // namespace tervane::common
