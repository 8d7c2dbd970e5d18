// Where the program's private libraries (the simulator, the login and conversion libraries, the
// wire library) live: the installed folder the build compiled in, or, for a program started from
// its build tree, the build's own folder beside it.
#pragma once

#include <string>

namespace tervane::common {

// The folder for this process, without a trailing separator.
std::string PrivateLibraryFolder();

// The choice itself: programFolder when it is the build tree's folder; else installedFolder
// when it exists; else programFolder (a program copied elsewhere keeps its libraries beside it).
std::string ChooseLibraryFolder(const std::string& programFolder, const std::string& buildFolder,
                                const std::string& installedFolder);

// PrivateLibraryFolder() followed by "/" and fileName.
std::string PrivateLibraryPath(const std::string& fileName);

} // namespace tervane::common
