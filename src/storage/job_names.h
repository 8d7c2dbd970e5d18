// Which names a job may have. A job's name is the base name of its job file, so besides the
// characters the user is told about, anything that is not one plain file name is refused.
#pragma once

#include <cstdint>
#include <string>

namespace tervane::storage {

inline constexpr int32_t kMsgJobNameEmpty = 1002;   // "Please specify a name for this job."
inline constexpr int32_t kMsgJobNameExists = 1003;  // shown as "'<name>' " + the message
inline constexpr int32_t kMsgJobNameInvalid = 1004; // the forbidden characters

// The message that refuses name for a job of deviceFolder, or 0 when the name is accepted.
// currentName is the job's name while it is edited (empty for a new job): a name that differs
// from it only in ASCII letter case is not new and is accepted without any check.
// Checked in this order: empty (1002); not a single plain file name - '/', '\', control
// characters - (1004, before the folder is looked at); a job file of that name exists, letter
// case ignored (1003); one of * < > [ ] = + " \ / , . : ; or the file cannot be created (1004).
int32_t CheckJobName(const std::string& deviceFolder, const std::string& name,
                     const std::string& currentName = {});

// True when name and other differ at most in ASCII letter case.
bool SameJobName(const std::string& name, const std::string& other);

// True when deviceFolder holds "<name>.jobdat", letter case ignored.
bool JobNameExists(const std::string& deviceFolder, const std::string& name);

} // namespace tervane::storage
