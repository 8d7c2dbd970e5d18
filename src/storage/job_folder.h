// The job files of one device folder: listing, rename, delete, paste and the saved order. A job
// is "<name>.jobdat" with its companions "<name>.lastrecord", "<name>.errorlog" and
// "<name>.lastrun" and "<name>.devtimes"; they travel together.
#pragma once

#include "storage/job_file.h"

#include <string>
#include <vector>

namespace tervane::storage {

// deviceFolder + name + extension (".jobdat" when not given).
std::string JobFilePath(const std::string& deviceFolder, const std::string& name,
                        const char* extension = kJobFileExtension);

// One record per "*.jobdat" file of the folder, sorted by Index (equal indexes by name).
// A missing folder gives an empty list.
std::vector<JobData> ListDeviceJobs(const std::string& deviceFolder);

enum class RenameJobResult
{
    Ok,
    CompanionMoveFailed, // message 1112; nothing was renamed
    JobFileMoveFailed,   // the companions were moved back; nothing was renamed
};

// Moves the companions that exist, then the job file, so that LastStatus and LastLogData stay
// with the job; the caller saves the editor's values afterwards. A stale companion under the
// new name that the old name lacks is removed, so the job never takes over another's record.
// A rename that changes only letter case does nothing.
RenameJobResult RenameJobFiles(const std::string& deviceFolder, const std::string& oldName,
                               const std::string& newName);

// Deletes the job file and its companions; missing files are no error. False when an existing
// file could not be deleted.
bool DeleteJobFiles(const std::string& deviceFolder, const std::string& name);

// Copies a job file into deviceFolder under its own name, or "<name> (2)", "<name> (3)", ...
// when that is taken (by any of its files, letter case ignored); then erases LastLogData
// and writes LastStatus = "-". Never overwrites. Gives the pasted job's name; false when the
// copy failed (no partial file is left).
bool PasteJobFile(const std::string& sourceJobFile, const std::string& deviceFolder,
                  std::string& pastedName);

// Writes Index = position for each name in order; stops at the first job whose file is missing.
// False when a write failed.
bool SaveJobOrder(const std::string& deviceFolder, const std::vector<std::string>& names);

} // namespace tervane::storage
